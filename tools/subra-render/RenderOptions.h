// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

/// One `--set NAME=VALUE` as the user typed it; the name is resolved against the
/// plugin's parameter table later, once the plugin is loaded.
struct ParamAssignment
{
    std::string name;
    double value = 0.0;
    std::string text; ///< the value as typed, for messages
};

/// Everything the command line of subra-render says.
struct RenderOptions
{
    static constexpr int kDefaultBlockSize = 512;
    static constexpr int kMaxBlockSize = 4096;

    std::string inputPath;  ///< empty with --demo
    std::string outputPath; ///< empty with --list-params, --help, --version
    std::vector<ParamAssignment> assignments;
    std::string stateInPath;
    std::string stateOutPath;
    std::string bundlePath; ///< empty: the bundle built beside the tool
    int blockSize = kDefaultBlockSize;
    bool compensate = false;
    int bits = 0; ///< 0: not given; else 16, 24 or 32 (integer PCM)
    bool floatOutput = false;
    bool demo = false;
    bool listParams = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
};

/// Parses one `NAME=VALUE`; throws a usage `RenderError` when it is not of that form or
/// the value is not a finite number.
ParamAssignment ParseAssignment(const std::string& text);

/// Reads a whole decimal integer; false when text is anything else or out of range.
bool ParseInt(const std::string& text, long& out);

/// Parses the arguments after the program name. Throws a usage `RenderError` that
/// names the offending argument. With --help or --version nothing else is checked.
RenderOptions ParseRenderOptions(const std::vector<std::string>& args);

/// The text printed by --help.
std::string RenderUsageText();
