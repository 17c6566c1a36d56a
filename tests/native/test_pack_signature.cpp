// Launchers signed in the test by osslsigncode, with a code-signing certificate that openssl
// makes here: their checksum, and what list and verify read of the signature.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "brand_files.h"
#include "image/launcher_image.h"
#include "pack_files.h"
#include "pe/pe_checksum.h"
#include "pe/pe_image.h"

using namespace pack_test;

namespace {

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

    // `in` signed by osslsigncode into `out` with the digest `hash`, time-stamped at `time`
    // (seconds since 1970) unless it is 0.
    void Sign(const std::string& in, const std::string& out, const std::string& hash = "sha256",
              long time = 0) {
        std::string k = keys_.string();
        std::string stamp = time == 0 ? ""
                                      : " -TSA-certs " + k + "/tsa.pem -TSA-key " + k +
                                            "/tsa-key.pem -TSA-time " + std::to_string(time);
        ASSERT_EQ(0, Shell("osslsigncode sign -certs " + k + "/cert.pem -key " + k +
                               "/key.pem -h " + hash + stamp + " -in " + in + " -out " + out,
                           dir_ / "osslsigncode.log"))
            << TextOf(dir_ / "osslsigncode.log");
    }

    // A launcher wrapped and signed: its path.
    std::string SignedLauncher(const std::string& name, const std::string& hash = "sha256",
                               long time = 0) {
        EXPECT_EQ(0, WrapWith({}).status);
        Sign(Out(), PathOf(name), hash, time);
        return PathOf(name);
    }

    static fs::path keys_;
};

fs::path Signed::keys_;

size_t ChecksumAt(const Bytes& bytes) { return Read32At(bytes, 0x3C) + 24 + pe::OPTIONAL_CHECKSUM; }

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
