// SPDX-License-Identifier: MIT
#include "OutputFormat.h"

#include "RenderError.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>

namespace
{

std::string LowerExtension(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory name. So "out.d/render" yields "", and
    // "Mix.WAV" yields "wav".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

int PcmSubtype(int bits)
{
    switch (bits)
    {
    case 16:
        return SF_FORMAT_PCM_16;
    case 24:
        return SF_FORMAT_PCM_24;
    // Every value other than 16 and 24, including 32, gives 32-bit PCM.
    default:
        return SF_FORMAT_PCM_32;
    }
}

} // namespace

int ChooseOutputFormat(const std::string& outputPath, int bits, bool floatOutput, int inputFormat)
{
    const std::string ext = LowerExtension(outputPath);
    if (ext == "wav" || ext == "aiff" || ext == "aif")
    {
        const int major = ext == "wav" ? SF_FORMAT_WAV : SF_FORMAT_AIFF;
        // A bits value of 0 means none was given, and then WAV and AIFF store 32-bit float. For
        // example, "a.aif" with bits 0 gives SF_FORMAT_AIFF | SF_FORMAT_FLOAT.
        return major | (bits != 0 ? PcmSubtype(bits) : SF_FORMAT_FLOAT);
    }
    if (ext == "flac")
    {
        if (floatOutput)
            throw RenderError::Usage(
                "FLAC cannot hold floating-point samples; use --bits 16 or 24");
        if (bits == 32)
            throw RenderError::Usage("FLAC holds at most 24 bits; use --bits 16 or 24");
        if (bits != 0)
            return SF_FORMAT_FLAC | PcmSubtype(bits);
        // Keep the input's depth when FLAC can hold it; float and 32-bit inputs get 24 bits.
        const int sub = inputFormat & SF_FORMAT_SUBMASK;
        // Unsigned 8-bit input keeps its depth as signed 8-bit. For example, a WAV PCM_16 input
        // gives FLAC PCM_16. A float input, or 0 for the demo, falls through to 24-bit.
        if (sub == SF_FORMAT_PCM_S8 || sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_16)
            return SF_FORMAT_FLAC | (sub == SF_FORMAT_PCM_U8 ? SF_FORMAT_PCM_S8 : sub);
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    }
    if (ext == "ogg")
    {
        if (bits != 0 || floatOutput)
            throw RenderError::Usage("Ogg Vorbis output has no bit depth; drop --bits and --float");
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    }
    throw RenderError::Usage("cannot tell the output format from '" + outputPath +
                             "': the name must end in .wav, .aiff, .aif, .flac or .ogg");
}

bool IsIntegerFormat(int format)
{
    // Only the subtype is consulted, so FLAC 16-bit counts as integer, while float, double and
    // Vorbis do not.
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
        return true;
    default:
        return false;
    }
}

std::string DescribeFormat(int format)
{
    std::string s;
    // The container and the encoding sit in separate bit fields and are described one after the
    // other. For example, WAV | PCM_24 gives "WAV 24-bit", and an unlisted container with FLOAT
    // gives "sound file 32-bit float".
    switch (format & SF_FORMAT_TYPEMASK)
    {
    case SF_FORMAT_WAV:
        s = "WAV";
        break;
    case SF_FORMAT_AIFF:
        s = "AIFF";
        break;
    case SF_FORMAT_FLAC:
        s = "FLAC";
        break;
    case SF_FORMAT_OGG:
        s = "Ogg";
        break;
    default:
        s = "sound file";
        break;
    }
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return s + " 8-bit";
    case SF_FORMAT_PCM_16:
        return s + " 16-bit";
    case SF_FORMAT_PCM_24:
        return s + " 24-bit";
    case SF_FORMAT_PCM_32:
        return s + " 32-bit";
    case SF_FORMAT_FLOAT:
        return s + " 32-bit float";
    case SF_FORMAT_DOUBLE:
        return s + " 64-bit float";
    case SF_FORMAT_VORBIS:
        return s + " Vorbis";
    default:
        return s;
    }
}
