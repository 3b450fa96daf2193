// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

/// A failure of subra-render that ends the run with one line on standard error.
/// Usage errors (the command line itself is wrong) exit with status 2, processing
/// errors (files, formats, the plugin) with status 1.
class RenderError : public std::runtime_error
{
public:
    enum class Kind
    {
        Usage,
        Processing
    };

    RenderError(Kind kind, const std::string& message) : std::runtime_error(message), mKind(kind) {}

    static RenderError Usage(const std::string& message)
    {
        return RenderError(Kind::Usage, message);
    }
    static RenderError Processing(const std::string& message)
    {
        return RenderError(Kind::Processing, message);
    }

    Kind GetKind() const { return mKind; }
    /// The process exit status that belongs to this error.
    int ExitStatus() const { return mKind == Kind::Usage ? 2 : 1; }

private:
    Kind mKind;
};
