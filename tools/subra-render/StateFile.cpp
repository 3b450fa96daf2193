// SPDX-License-Identifier: MIT
#include "StateFile.h"

#include "RenderError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{

double StateValue(const std::vector<uint8_t>& state, size_t index)
{
    uint64_t bits = 0;
    for (int b = 7; b >= 0; --b)
        bits = (bits << 8) | state[index * 8 + static_cast<size_t>(b)];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

} // namespace

/// Reads a saved state and checks every value in it against the parameter table, as --set
/// checks its values: a state file must not bring in what the command line refuses. The
/// plugin's own values of a fresh instance (`fresh`, its state) pass as well: a default may
/// lie outside the range the knob offers, and a saved default must load.
std::vector<uint8_t> ReadStateFile(const std::string& path, const std::vector<ParamInfo>& params,
                                   const std::vector<uint8_t>& fresh)
{
    const size_t expectedSize = fresh.size();
    auto fail = [&](const std::string& why) {
        return RenderError::Processing("cannot read state file '" + path + "': " + why);
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw fail(std::strerror(errno));
    std::vector<uint8_t> bytes;
    struct stat st
    {
    };
    std::string error;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        error = "it is a directory";
    uint8_t block[4096];
    // One byte more than a state is enough to know the file is too long.
    while (error.empty() && bytes.size() <= expectedSize)
    {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = std::strerror(errno);
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), block, block + n);
    }
    ::close(fd);
    if (!error.empty())
        throw fail(error);
    if (bytes.size() != expectedSize)
        throw RenderError::Processing(
            "state file '" + path + "' has " + (bytes.size() > expectedSize ? "more than " : "") +
            std::to_string(bytes.size() > expectedSize ? expectedSize : bytes.size()) +
            " bytes; a saved state has " + std::to_string(expectedSize));
    // The state is the parameter values in id order, as little-endian doubles.
    for (const ParamInfo& p : params)
    {
        const auto index = static_cast<size_t>(p.id);
        if (p.id < 0 || index * 8 + 8 > bytes.size())
            continue;
        const double v = StateValue(bytes, index);
        if (v == StateValue(fresh, index))
            continue;
        const std::string problem = ValueProblem(p, v, FormatParamValue(v));
        if (!problem.empty())
            throw RenderError::Processing("state file '" + path + "' is refused: " + problem);
    }
    return bytes;
}
