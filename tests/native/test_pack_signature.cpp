// Launchers signed in the test by osslsigncode, with a code-signing certificate that openssl
// makes here: their checksum, and what list and verify read of the signature.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "brand_files.h"
#include "image/launcher_image.h"
#include "pack_files.h"
#include "pe/pe_authenticode.h"
#include "pe/pe_bytes.h"
#include "pe/pe_checksum.h"
#include "pe/pe_image.h"

using namespace pack_test;

namespace {

const char kSubject[] = "CN=Brelvane Test Signer, O=Brelvane Test";

std::string TextOf(const fs::path& path) {
    Bytes bytes = ReadAll(path);
    return std::string(bytes.begin(), bytes.end());
}

// Runs a shell command line, its output kept out of the test's unless it fails.
int Shell(const std::string& command, const fs::path& log) {
    return std::system((command + " >" + log.string() + " 2>&1").c_str());
}

class Signed : public BrandingTest {
  protected:
    // A certificate for code signing and one for time stamps, made once for the suite.
    static void SetUpTestSuite() {
        keys_ = fs::temp_directory_path() / ("pack-keys-" + std::to_string(::getpid()));
        fs::create_directories(keys_);
        std::string k = keys_.string();
        ASSERT_EQ(0, Shell("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout " + k +
                               "/key.pem -out " + k +
                               "/cert.pem -subj '/O=Brelvane Test/CN=Brelvane Test Signer' "
                               "-addext extendedKeyUsage=codeSigning",
                           keys_ / "openssl.log"));
        ASSERT_EQ(0, Shell("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout " + k +
                               "/tsa-key.pem -out " + k +
                               "/tsa.pem -subj '/CN=Brelvane Test Time' "
                               "-addext extendedKeyUsage=critical,timeStamping",
                           keys_ / "openssl.log"));
    }
    static void TearDownTestSuite() { fs::remove_all(keys_); }

    // `in` signed by osslsigncode into `out` with the digest `hash`, time-stamped by a server
    // of the test's own when `stamp` is osslsigncode's option for one: -ts (RFC 3161) or -t
    // (Authenticode's counter-signature).
    void Sign(const std::string& in, const std::string& out, const std::string& hash = "sha256",
              const std::string& stamp = "") {
        bool stamped = !stamp.empty();
        std::string k = keys_.string();
        // The server prints its port once it listens, and ends after its one request.
        FILE* server = stamped ? ::popen(("python3 " TSA_SERVER " " + k + "/tsa.pem " + k +
                                          "/tsa-key.pem " + dir_.string() + " 1")
                                             .c_str(),
                                         "r")
                               : nullptr;
        char port[16] = "";
        if (stamped) ASSERT_NE(nullptr, std::fgets(port, sizeof port, server));
        std::string listening = port;
        listening.erase(listening.find_last_not_of('\n') + 1);
        std::string asked = stamped ? " " + stamp + " http://127.0.0.1:" + listening : "";
        int signedStatus = Shell("osslsigncode sign -certs " + k + "/cert.pem -key " + k +
                                     "/key.pem -h " + hash + asked + " -in " + in + " -out " + out,
                                 dir_ / "osslsigncode.log");
        if (server) ::pclose(server);
        ASSERT_EQ(0, signedStatus) << TextOf(dir_ / "osslsigncode.log");
    }

    // A launcher wrapped and signed: its path.
    std::string SignedLauncher(const std::string& name, const std::string& hash = "sha256",
                               const std::string& stamp = "") {
        EXPECT_EQ(0, WrapWith({}).status);
        Sign(Out(), PathOf(name), hash, stamp);
        return PathOf(name);
    }

    static fs::path keys_;
};

fs::path Signed::keys_;

// The time now as list gives a time stamp's: "2027-01-04T08:01:04Z".
std::string UtcNow() {
    std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
    return text;
}

// The rest of the first line of `text` that begins with `key`.
std::string LineValue(const std::string& text, const std::string& key) {
    size_t at = text.find("\n" + key);
    if (at == std::string::npos) return "";
    at += 1 + key.size();
    return text.substr(at, text.find('\n', at) - at);
}

size_t ChecksumAt(const Bytes& bytes) { return Read32At(bytes, 0x3C) + 24 + pe::OPTIONAL_CHECKSUM; }

// The certificate table's place, from the security directory.
pe::FileRange CertificateTable(const Bytes& bytes) {
    size_t entry = Read32At(bytes, 0x3C) + 24 + pe::OPTIONAL_DIRECTORIES +
                   pe::DIRECTORY_SECURITY * pe::DATA_DIRECTORY_BYTES;
    return {Read32At(bytes, entry), Read32At(bytes, entry + 4)};
}

// The bytes with the checksum made right again: a change that a checksum alone would catch
// is then left to the signature.
Bytes Restamped(Bytes bytes) {
    size_t at = ChecksumAt(bytes);
    pe::Write32(&bytes[at], pe::ImageChecksum(bytes.data(), bytes.size(), at));
    return bytes;
}

}  // namespace

// The signer sums the file with its certificate table, as the system does; the signature's own
// digest leaves the checksum and the table out, so a change in the table breaks only the sum.
TEST_F(Signed, TheChecksumCoversTheCertificateTable) {
    Bytes bytes = ReadAll(SignedLauncher("signed.exe"));
    size_t at = ChecksumAt(bytes);
    EXPECT_EQ(pe::ImageChecksum(bytes.data(), bytes.size(), at), Read32At(bytes, at));
    PackRun run = Pack({"verify", PathOf("signed.exe")});
    EXPECT_EQ(0, run.status) << run.err;
    bytes[bytes.size() - 1] ^= 0x01;  // the padding at the table's end
    run = Pack({"verify", File("table-changed.exe", bytes)});
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find("refused: the file is damaged: checksum")) << run.err;
}

// What list and verify say of a signed launcher, for each digest and with a time stamp or not.
TEST_F(Signed, ListAndVerifyNameTheSignerTheDigestAndTheTimeStamp) {
    struct Case {
        const char* hash;
        const char* stamp;
    } cases[] = {{"sha256", ""}, {"sha1", ""}, {"sha512", ""}, {"sha256", "-ts"}, {"sha1", "-t"}};
    for (const Case& c : cases) {
        bool stamped = *c.stamp != 0;
        std::string name = std::string(c.hash) + c.stamp + ".exe";
        std::string before = UtcNow();
        std::string file = SignedLauncher(name, c.hash, c.stamp);
        std::string after = UtcNow();
        PackRun run = Pack({"list", file});
        ASSERT_EQ(0, run.status) << run.err;
        std::string stamp = LineValue(run.out, "timestamp\t");
        if (stamped) {
            EXPECT_LE(before, stamp) << run.out;
            EXPECT_GE(after, stamp) << run.out;
        } else {
            EXPECT_EQ("none", stamp);
        }
        std::string block =
            std::string("signature:\nsigned\tyes\nsubject\t") + kSubject + "\ndigest-algorithm\t" +
            c.hash + "\ntimestamp\t" + stamp +
            "\ndigest-matches\tyes\nsigner-signature\tholds\nchecked-by\tlibcrypto\n";
        EXPECT_NE(std::string::npos, run.out.find(block)) << c.hash << "\n" << run.out;
        run = Pack({"list", "--format=json", file});
        ASSERT_EQ(0, run.status) << run.err;
        std::string json = std::string(", \"signature\": {\"subject\": \"") + kSubject +
                           "\", \"digest_algorithm\": \"" + c.hash +
                           "\", \"timestamp\": " + (stamped ? "\"" + stamp + "\"" : "null") +
                           ", \"digest_matches\": true, \"signer_signature_holds\": true";
        EXPECT_NE(std::string::npos, run.out.find(json)) << c.hash << "\n" << run.out;
        run = Pack({"verify", file});
        EXPECT_EQ(0, run.status) << run.err;
        EXPECT_NE(
            std::string::npos,
            run.out.find(name + ": signed by " + kSubject + " with a " + c.hash + " digest, " +
                         (stamped ? "time-stamped " + stamp : "without a time stamp") +
                         "; unchanged since (checked by libcrypto); whether to trust the "
                         "signer is the system's to judge"))
            << run.out;
    }
}

// The signer's subject as both tools print it: values in UTF-8, the RFC 2253 escapes, the most
// particular part first and a multi-valued part joined by " + ".
TEST_F(Signed, TheSubjectIsPrintedInOneFormWithItsSpecialCharactersEscaped) {
    struct Case {
        const char* subject;  // as openssl's -subj takes it
        const char* printed;
    } cases[] = {
        {"/O=Rev Org/CN=Rev Signer", "CN=Rev Signer, O=Rev Org"},
        {"/O=Acme GmbH/CN=Acme GmbH", "CN=Acme GmbH, O=Acme GmbH"},
        {"/C=DE/O=Acme, Inc./CN=Signer", "CN=Signer, O=Acme\\, Inc., C=DE"},
        {"/CN=a\\+b", "CN=a\\+b"},
        {"/O=Org/CN=One+UID=two", "UID=two + CN=One, O=Org"},
        {"/CN=Say \"Hi\" <now>; \\\\ok", "CN=Say \\\"Hi\\\" \\<now\\>\\; \\\\ok"},
        {"/CN=#1 ", "CN=\\#1\\ "},
        {"/O=M\u00fcller \u00e6\u00f8\u00e5/CN=Zo\u00eb \u65e5\u672c",
         "CN=Zo\u00eb \u65e5\u672c, O=M\u00fcller \u00e6\u00f8\u00e5"},
        {"/DC=example/OU=Build/emailAddress=ci@example.com",
         "emailAddress=ci@example.com, OU=Build, DC=example"},
    };
    std::string k = keys_.string();
    ASSERT_EQ(0, WrapWith({}).status);
    for (const Case& c : cases) {
        std::string escaped;  // the subject in single quotes for the shell
        for (const char* p = c.subject; *p; ++p)
            escaped += *p == '\'' ? std::string("'\\''") : std::string(1, *p);
        ASSERT_EQ(0, Shell("openssl req -x509 -utf8 -key " + k + "/key.pem -days 2 -out " +
                               dir_.string() + "/named.pem -subj '" + escaped +
                               "' -addext extendedKeyUsage=codeSigning",
                           dir_ / "openssl.log"))
            << c.subject << TextOf(dir_ / "openssl.log");
        ASSERT_EQ(0, Shell("osslsigncode sign -certs " + dir_.string() + "/named.pem -key " + k +
                               "/key.pem -h sha256 -in " + Out() + " -out " + PathOf("named.exe"),
                           dir_ / "osslsigncode.log"))
            << TextOf(dir_ / "osslsigncode.log");
        PackRun run = Pack({"verify", PathOf("named.exe")});
        ASSERT_EQ(0, run.status) << run.err;
        EXPECT_NE(std::string::npos,
                  run.out.find(std::string(": signed by ") + c.printed + " with a sha256 digest"))
            << c.subject << "\n"
            << run.out;
        fs::remove(PathOf("named.exe"));
    }
}

TEST_F(Signed, AnUnsignedLauncherIsSaidToBeNone) {
    ASSERT_EQ(0, WrapWith({}).status);
    PackRun run = Pack({"list", Out()});
    EXPECT_NE(std::string::npos, run.out.find("\nsignature:\nsigned\tno\n")) << run.out;
    run = Pack({"list", "--format=json", Out()});
    EXPECT_NE(std::string::npos, run.out.find(", \"signature\": null")) << run.out;
    run = Pack({"verify", Out()});
    EXPECT_NE(std::string::npos, run.out.find("out.exe: not signed\n")) << run.out;
}

// One byte changed after signing, in what the digest covers, its checksum made right so that
// only the signature can tell: verify refuses it, list says so.
TEST_F(Signed, ALauncherChangedAfterSigningIsRefused) {
    Bytes good = ReadAll(SignedLauncher("signed.exe"));
    pe::FileRange table = CertificateTable(good);
    pe::Launcher parsed;
    ASSERT_TRUE(pe::ReadLauncher(good.data(), good.size(), &parsed).ok());
    struct Case {
        const char* where;
        size_t at;
    } cases[] = {
        {"the first byte", 0x2},
        {"the code", parsed.image.sections[0].rawOffset + 0x10},
        {"the payload", size_t(parsed.payload->fileOffset)},
        {"the byte before the certificate table", size_t(table.offset - 1)},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        bad[c.at] ^= 0x20;
        std::string file = File("changed.exe", Restamped(bad));
        PackRun run = Pack({"verify", file});
        EXPECT_EQ(1, run.status) << c.where;
        EXPECT_NE(std::string::npos,
                  run.err.find("changed.exe: refused: changed after it was signed: its sha256 "
                               "digest is not the one signed"))
            << c.where << ": " << run.err;
        run = Pack({"list", file});
        EXPECT_NE(std::string::npos, run.out.find("\ndigest-matches\tno\n")) << c.where;
    }
}

// A time stamp whose time cannot be read is said to be unreadable, not absent; the time stamp
// lies outside what the file's signature covers, so the launcher still verifies.
TEST_F(Signed, AnUnreadableTimeStampIsSaidToBeUnreadable) {
    Bytes bytes = ReadAll(SignedLauncher("stamped.exe", "sha256", "-ts"));
    const unsigned char time[] = {0x18, 0x0F, '2', '0'};  // the token's GeneralizedTime
    auto at = std::search(bytes.begin(), bytes.end(), time, time + sizeof time);
    ASSERT_NE(bytes.end(), at);
    at[5] = 'x';
    std::string file = File("unreadable.exe", Restamped(bytes));
    const std::string why = "unreadable: its time is not a UTCTime or GeneralizedTime of DER";
    PackRun run = Pack({"list", file});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(why, LineValue(run.out, "timestamp\t")) << run.out;
    run = Pack({"list", "--format=json", file});
    EXPECT_NE(std::string::npos, run.out.find("\"timestamp\": null")) << run.out;
    EXPECT_NE(std::string::npos,
              run.out.find("\"timestamp_fault\": \"its time is not a UTCTime or GeneralizedTime"))
        << run.out;
    run = Pack({"verify", file});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos,
              run.out.find("sha256 digest, its time stamp " + why + "; unchanged"))
        << run.out;
}

// A signed stub changed after signing (its checksum made right) is refused by wrap as verify
// refuses it, before anything is written; the same stub unchanged is taken, its signature dropped.
TEST_F(Signed, WrapRefusesAStubChangedAfterItWasSigned) {
    Sign(TestStub(), PathOf("signed-stub.exe"));
    Bytes good = ReadAll(PathOf("signed-stub.exe"));
    pe::Launcher parsed;
    ASSERT_TRUE(pe::ReadLauncher(good.data(), good.size(), &parsed).ok());
    Bytes bad = good;
    bad[parsed.image.sections[0].rawOffset + 0x10] ^= 0x20;
    PackRun run = WrapWith({}, File("changed-stub.exe", Restamped(bad)));
    EXPECT_EQ(1, run.status) << run.err;
    EXPECT_NE(std::string::npos,
              run.err.find("changed-stub.exe: not a launcher stub: changed after it was signed: "
                           "its sha256 digest is not the one signed"))
        << run.err;
    EXPECT_FALSE(fs::exists(Out()));
    for (const fs::directory_entry& e : fs::directory_iterator(dir_))
        EXPECT_EQ(std::string::npos, e.path().filename().string().find(".partial")) << e.path();
    run = WrapWith({}, PathOf("signed-stub.exe"));
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("it is signed; a signature cannot stay valid"))
        << run.err;
}

// A certificate table that does not end the file leaves bytes no signature covers; one whose
// signer's signature is broken no longer vouches for what it signed.
TEST_F(Signed, ASignatureThatDoesNotCoverTheFileIsRefused) {
    Bytes good = ReadAll(SignedLauncher("signed.exe"));
    Bytes appended = good;
    appended.insert(appended.end(), 8, 0);
    PackRun run = Pack({"verify", File("appended.exe", Restamped(appended))});
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find("refused: its signature cannot be read: 8 bytes "
                                              "follow its certificate table, which no signature "
                                              "covers"))
        << run.err;
    // The RSA signature is the last large OCTET STRING before the end: a byte in its middle.
    pe::FileRange table = CertificateTable(good);
    Bytes forged = good;
    forged[table.offset + table.size - 100] ^= 0x01;
    run = Pack({"verify", File("forged.exe", Restamped(forged))});
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find("refused: changed after it was signed: its "
                                              "signer's signature does not hold: libcrypto: "))
        << run.err;
}
