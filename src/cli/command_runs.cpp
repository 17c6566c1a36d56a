// Each command on the command line: its options made a request, the work run, what it did told.
#include "cli/cli.h"
#include "cli/terminal_sink.h"
#include "pack/compress_settings.h"
#include "pack/printable.h"
#include "pack/signature_listing.h"
#include "pack/work.h"
#include "pe/pe_text.h"

namespace pack {

namespace {

// The settings given as options, key by key in the tables' order.
std::vector<BrandSetting> CommandLineSettings(const Options& options) {
    // An option given several times yields one setting for each value, and one not given yields
    // none. The order of the tables here is the reverse of the one WrapOptions uses for the help.
    std::vector<BrandSetting> settings;
    // Pointers, because a braced list cannot hold references; neither table is copied.
    for (const std::vector<BrandKey>* table : {&BrandKeys(), &CompressKeys()}) {
        for (const BrandKey& key : *table) {
            for (const std::string& value : options.Values(key.option.name))
                settings.push_back({key.option.name, value, ""});
        }
    }
    return settings;
}

// What wrap says of the launcher it wrote: its entries, and how the payload was compressed.
void Report(const std::string& output, const Wrapped& w, std::ostream& out) {
    out << "wrote " << Printable(output) << ": " << w.entries << " entries, " << w.payloadBytes
        << " payload bytes, " << (w.container ? "in the container" : "in the classic layout");
    // The header's filter and dictionary are read only for a compressed payload; otherwise the
    // line ends after the layout.
    if (w.compressed) {
        out << ", compressed to " << w.compressedBytes << " bytes (lzma"
            << (w.header.filter == lzma::FILTER_X86 ? " with the x86 filter" : "")
            << ", dictionary " << DictionaryText(w.header.dictionaryBytes) << ")";
    }
    out << '\n';
}

}  // namespace

int RunCreate(const Options& options, std::ostream& out, std::ostream& err) {
    TerminalSink sink(err, ProgressModeOf(options));
    Created created;
    // `created` is filled through the pointer and read only once the result is ok. The same
    // pattern serves the other commands that report numbers.
    pe::Result result = CreatePayload({options.Value("output"), options.operands}, sink, &created);
    if (result.ok())
        out << "wrote " << Printable(options.Value("output")) << ": " << created.entries
            << " entries, " << created.bytes << " bytes\n";
    return Ended(err, "create", result);
}

int RunList(const Options& options, std::ostream& out, std::ostream& err) {
    std::string format = options.Has("format") ? options.Value("format") : "tsv";
    // Tested before the file is handed to ListFile, so a mistyped format is told as misuse, with
    // status 2, whatever the state of the file.
    if (format != "tsv" && format != "json")
        return BadUsage(err, "list",
                        "the format " + pe::Quoted(format) + " is neither tsv nor json");
    // Progress goes to `err`, which keeps the listing on `out` fit for a pipe or another program.
    TerminalSink sink(err, ProgressModeOf(options));
    // ListFile writes the entries to `out` itself, so there is no report to add here, only the
    // status.
    return Ended(err, "list", ListFile({options.operands[0], format == "json"}, sink, out));
}

int RunWrap(const Options& options, std::ostream& out, std::ostream& err) {
    TerminalSink sink(err, ProgressModeOf(options));
    // The settings file's name and the settings given as options travel in separate fields;
    // nothing is merged at this point.
    WrapRequest request = {options.Value("output"), options.Value("stub"),
                           options.Value("settings"), CommandLineSettings(options),
                           options.operands};
    Wrapped wrapped;
    pe::Result result = WrapLauncher(request, sink, &wrapped);
    if (result.ok()) Report(request.output, wrapped, out);
    return Ended(err, "wrap", result);
}

int RunVerify(const Options& options, std::ostream& out, std::ostream& err) {
    TerminalSink sink(err, ProgressModeOf(options));
    const std::string& file = options.operands[0];
    Verified v;
    pe::Result result = VerifyFile({file}, sink, &v);
    // A refusal leaves here, before any field of `v` is read, so no "ok" line can appear for a
    // refused file.
    if (!result.ok()) return Ended(err, "verify", result);
    out << Printable(file) << ": ok (" << (v.launcher ? "a launcher" : "a payload")
        << " that the launcher accepts" << (v.checkedBy.empty() ? "" : "; " + v.checkedBy) << ")\n";
    // Said only of a launcher: for a bare payload the flag is not consulted. The line is a remark,
    // and the status stays 0.
    if (v.launcher && !v.entriesChecked)
        out << Printable(file)
            << ": its entries carry no checksums (built before they were stored)\n";
    if (v.launcher) out << Printable(file) << ": " << SignatureSummary(v.signature) << '\n';
    // The result is known to be ok here, so this prints nothing and returns 0.
    return Ended(err, "verify", result);
}

int RunExtract(const Options& options, std::ostream& out, std::ostream& err) {
    TerminalSink sink(err, ProgressModeOf(options));
    ExtractRequest request = {options.operands[0], options.Value("output"), options.Has("force")};
    Extracted extracted;
    pe::Result result = ExtractFile(request, sink, &extracted);
    // The folder named is the one ExtractFile reports back, not the text of the option.
    if (result.ok())
        out << "extracted " << extracted.entries << " entries, " << extracted.bytes
            << " bytes, into " << Printable(extracted.folder) << '\n';
    return Ended(err, "extract", result);
}

}  // namespace pack
