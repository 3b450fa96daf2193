// SPDX-License-Identifier: MIT
#include "RenderOptions.h"

#include "RenderError.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{

// Accepts only text that strtod consumes completely and that is finite. "1.5" passes, while
// "1.5x", "1e999" (ERANGE), "inf" and "nan" fail. strtod skips leading whitespace, so " 2" passes
// but "2 " does not.
bool ParseDouble(const std::string& text, double& out)
{
    if (text.empty())
        return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod sets errno only on failure, so clearing it keeps a leftover ERANGE from rejecting
    // good text.
    errno = 0;
    const double v = std::strtod(begin, &end);
    if (end != begin + text.size() || errno == ERANGE || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

} // namespace

// Uses the same whole-string rule in base 10. "512" gives 512, while "512k" fails, and values
// beyond the range of long fail through ERANGE.
bool ParseInt(const std::string& text, long& out)
{
    if (text.empty())
        return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(begin, &end, 10);
    if (end != begin + text.size() || errno == ERANGE)
        return false;
    out = v;
    return true;
}

ParamAssignment ParseAssignment(const std::string& text)
{
    // The text is split at the first '='. "gain=a=b" gives the name "gain" and the value "a=b",
    // which then fails as not a number. A leading '=' would leave an empty name, so it is refused.
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        throw RenderError::Usage("--set expects NAME=VALUE, got '" + text + "'");
    ParamAssignment a;
    a.name = text.substr(0, eq);
    a.text = text.substr(eq + 1);
    if (!ParseDouble(a.text, a.value))
        throw RenderError::Usage("--set " + a.name + ": '" + a.text + "' is not a number");
    return a;
}

RenderOptions ParseRenderOptions(const std::vector<std::string>& args)
{
    RenderOptions o;
    std::vector<std::string> positional;
    bool optionsEnded = false;

    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        // Any word not starting with '-' is a file argument, and so is a lone "-" or an empty
        // argument. After "--", every argument is a file argument.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-')
        {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--")
        {
            optionsEnded = true;
            continue;
        }

        // "--name=value" and "--name value" are the same.
        std::string name = arg;
        std::string inlineValue;
        bool hasInline = false;
        const auto eq = arg.find('=');
        // Only long options split at '='. "-q=1" stays whole, matches no option, and is reported
        // as unknown.
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos)
        {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
            hasInline = true;
        }
        // Returns the inline text, or else consumes the next argument and advances i so the loop
        // skips it. At the end of the list it throws. "--set=" yields an empty value.
        auto value = [&]() -> std::string {
            if (hasInline)
                return inlineValue;
            if (i + 1 >= args.size())
                throw RenderError::Usage(name + " needs a value");
            return args[++i];
        };
        // Also refuses an empty value, such as "--state=" or an empty next argument.
        auto path = [&]() -> std::string {
            std::string v = value();
            if (v.empty())
                throw RenderError::Usage(name + " needs a path, got an empty one");
            return v;
        };

        // Each boolean option may be matched by its long or short name, which points at the field
        // to set. Repeating a flag just sets it again.
        const struct
        {
            const char* longName;
            const char* shortName;
            bool* flag;
        } flags[] = {{"--help", "-h", &o.help},
                     {"--version", nullptr, &o.version},
                     {"--quiet", "-q", &o.quiet},
                     {"--compensate", nullptr, &o.compensate},
                     {"--float", nullptr, &o.floatOutput},
                     {"--demo", nullptr, &o.demo},
                     {"--list-params", nullptr, &o.listParams}};
        bool* flag = nullptr;
        for (const auto& f : flags)
            if (name == f.longName || (f.shortName && name == f.shortName))
                flag = f.flag;

        if (flag)
        {
            // A value on a flag, such as "--quiet=1", is refused rather than ignored.
            if (hasInline)
                throw RenderError::Usage(name + " takes no value");
            *flag = true;
        }
        else if (name == "--set")
            o.assignments.push_back(ParseAssignment(value()));
        else if (name == "--state")
            o.stateInPath = path();
        else if (name == "--save-state")
            o.stateOutPath = path();
        else if (name == "--bundle")
            o.bundlePath = path();
        else if (name == "--block")
        {
            const std::string v = value();
            long n = 0;
            // The range is checked on the long before narrowing. "0", "4097" and "-5" fail, while
            // 4096 passes. A later --block or --bits overrides an earlier one.
            if (!ParseInt(v, n) || n < 1 || n > RenderOptions::kMaxBlockSize)
                throw RenderError::Usage("--block must be a whole number from 1 to " +
                                         std::to_string(RenderOptions::kMaxBlockSize) + ", got '" +
                                         v + "'");
            o.blockSize = static_cast<int>(n);
        }
        else if (name == "--bits")
        {
            const std::string v = value();
            long n = 0;
            // Only 16, 24 and 32 pass; "8" and "24.0" fail.
            if (!ParseInt(v, n) || (n != 16 && n != 24 && n != 32))
                throw RenderError::Usage("--bits must be 16, 24 or 32, got '" + v + "'");
            o.bits = static_cast<int>(n);
        }
        else
            throw RenderError::Usage("unknown option '" + name + "'");
    }

    // Returns before any file arguments are counted, so --help followed by stray arguments still
    // succeeds.
    if (o.help || o.version)
        return o;

    // Checked after all arguments are read, so the order of --bits and --float does not matter.
    if (o.bits != 0 && o.floatOutput)
        throw RenderError::Usage("--bits and --float exclude each other");

    // Checked before --demo, so when both are given only the list-params rule applies.
    if (o.listParams)
    {
        if (!positional.empty())
            throw RenderError::Usage("--list-params takes no file arguments");
        return o;
    }

    if (o.demo)
    {
        if (positional.size() != 1)
            throw RenderError::Usage("--demo expects exactly one argument, OUTPUT");
        o.outputPath = positional[0];
    }
    else
    {
        // Example messages: one file argument gives "got 1 file argument", and none gives "got 0
        // file arguments".
        if (positional.size() != 2)
            throw RenderError::Usage("expected INPUT and OUTPUT (or --demo OUTPUT), got " +
                                     std::to_string(positional.size()) + " file argument" +
                                     (positional.size() == 1 ? "" : "s"));
        o.inputPath = positional[0];
        o.outputPath = positional[1];
    }
    // An empty argument is taken as a file argument, so an empty output name can reach this point
    // with or without --demo.
    if (o.outputPath.empty())
        throw RenderError::Usage("the OUTPUT file name is empty");
    return o;
}

std::string RenderUsageText()
{
    // The block range in this text has to match kMaxBlockSize, which the --block check uses.
    return "Usage: subra-render [OPTIONS] INPUT OUTPUT\n"
           "       subra-render [OPTIONS] --demo OUTPUT\n"
           "\n"
           "Processes an audio file through the ZT Subra bass enhancer, loaded as an\n"
           "Audio Unit exactly as a host would load it.\n"
           "\n"
           "Options:\n"
           "  --set NAME=VALUE    set a parameter in its own units (repeatable; names as\n"
           "                      --list-params shows them, case does not matter)\n"
           "  --state FILE        load a saved 64-byte state before the --set options\n"
           "  --save-state FILE   write the state after the options are applied\n"
           "  --block N           host block size, 1 to 4096 (default 512)\n"
           "  --compensate        remove the latency: the output starts with the first\n"
           "                      input sample and has the input's length\n"
           "  --bits 16|24|32     write integer PCM of that many bits\n"
           "  --float             write 32-bit float (the default for WAV and AIFF)\n"
           "  --demo              render a built-in 20-second stereo bass line instead of\n"
           "                      an input file\n"
           "  --list-params       print the parameter table and exit\n"
           "  --bundle PATH       the component bundle to load (default: the one built\n"
           "                      with this program)\n"
           "  -q, --quiet         no progress bar and no summary line\n"
           "  -h, --help          this text\n"
           "  --version           the version\n"
           "\n"
           "The OUTPUT extension picks the container: .wav, .aiff/.aif, .flac or .ogg.\n"
           "Without --bits or --float, WAV and AIFF get 32-bit float, FLAC keeps the\n"
           "input's bit depth (24 bits when the input is float), Ogg is Vorbis. The same\n"
           "input and options give the same file, byte for byte.\n"
           "\n"
           "Exit status: 0 success, 1 processing error, 2 usage error.\n";
}
