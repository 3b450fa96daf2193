// SPDX-License-Identifier: MIT
// Developer dumps: text files that recreate presets when pasted into a plugin constructor.
#include "IAudioPlugin.h"

#include "Base64.h"
#include "TruncToInt.h"

#include <cstdio>
#include <vector>

namespace
{
// Writes text as a C string literal, so that a name with quotes still pastes as source.
void WriteQuoted(std::FILE* f, const char* text)
{
    // Only the double quote and the backslash are escaped; every other byte is copied as it is.
    std::fputc('"', f);
    for (const char* c = text; *c; ++c)
    {
        if (*c == '"' || *c == '\\')
            std::fputc('\\', f);
        std::fputc(*c, f);
    }
    std::fputc('"', f);
}

// Writes one MakePresetFromBlob call for a chunk.
void WriteBlobCall(std::FILE* f, const char* presetName, const IByteChunk& chunk)
{
    // One byte beyond the encoded length is kept for the terminator that %s needs; the vector
    // starts zeroed.
    std::vector<char> text(static_cast<size_t>(Base64EncodedLength(chunk.Size())) + 1);
    Base64Encode(chunk.GetBytes(), chunk.Size(), text.data());
    std::fprintf(f, "MakePresetFromBlob(");
    WriteQuoted(f, presetName);
    // The byte count goes with the text so that MakePresetFromBlob can size its chunk before
    // decoding into it.
    std::fprintf(f, ", \"%s\", %d);\n", text.data(), chunk.Size());
}

// Opens path, writes it with fn under the plugin mutex and reports whether all went out.
template <class Fn>
bool WriteDump(const char* path, FwMutex& mutex, Fn fn)
{
    // A null path or a file that cannot be opened gives false before the mutex is taken.
    std::FILE* f = path ? std::fopen(path, "w") : nullptr;
    if (!f)
        return false;
    {
        FwMutexLock lock(mutex);
        fn(f);
    }
    // The error flag is read before fclose, which releases the stream; a write error or a failed
    // close both give false.
    const bool ok = !std::ferror(f);
    return std::fclose(f) == 0 && ok;
}
} // namespace

bool IAudioPlugin::WritePresetSource(const char* path, const char* const* paramEnumNames)
{
    return WriteDump(path, mutex, [this, paramEnumNames](std::FILE* f) {
        std::fprintf(f, "MakePresetFromNamedParams(");
        WriteQuoted(f, GetPresetName(currentPreset));
        std::fprintf(f, ", %d", NParams());
        for (int i = 0; i < NParams(); ++i)
        {
            const IParam* param = GetParam(i);
            // When paramEnumNames is given it needs one entry per parameter; a null entry falls
            // back to the numeric index.
            const char* enumName = paramEnumNames ? paramEnumNames[i] : nullptr;
            if (enumName)
                std::fprintf(f, ",\n  %s, ", enumName);
            else
                std::fprintf(f, ",\n  %d, ", i);
            const double v = param->Value();
            // The literal's type must match what MakePresetFromNamedParams reads with va_arg:
            // Bool, Int and Enum as int, anything else as double, so a Double value of 3 prints as
            // 3.000000 and stays a double literal.
            switch (param->Type())
            {
            case IParam::ParamType::Bool:
                std::fprintf(f, "%s", v >= 0.5 ? "true" : "false");
                break;
            case IParam::ParamType::Int:
            case IParam::ParamType::Enum:
                std::fprintf(f, "%d", TruncToInt(v));
                break;
            default:
                std::fprintf(f, "%.6f", v);
                break;
            }
        }
        std::fprintf(f, ");\n");
    });
}

bool IAudioPlugin::WritePresetBlob(const char* path)
{
    return WriteDump(path, mutex, [this](std::FILE* f) {
        IByteChunk chunk;
        // The current parameter state is written, not the stored chunk of the current preset.
        WriteState(&chunk);
        WriteBlobCall(f, GetPresetName(currentPreset), chunk);
    });
}

bool IAudioPlugin::WriteBankBlob(const char* path)
{
    return WriteDump(path, mutex, [this](std::FILE* f) {
        for (int i = 0; i < presets.GetSize(); ++i)
        {
            const IPreset* preset = presets.Get(i);
            // Free slots are skipped; pasted calls fill free slots in order, so a bank with gaps
            // comes back with its presets at different positions.
            if (preset->initialized)
                WriteBlobCall(f, preset->name, preset->chunk);
        }
    });
}
