// SPDX-License-Identifier: MIT
#include "IAudioPlugin.h"

#include "Base64.h"
#include "CopyText.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Stands for "not given" in MakePresetFromNamedParams; no parameter of ours takes this value.
constexpr double kUnsetValue = 9.999e-8;
// MakeUserPresetName matches this text anywhere in a name, so it must stay the prefix that
// function writes.
constexpr const char* kUserPresetName = "user preset";

// Bool, Int and Enum values travel through varargs as int (a bool argument is promoted to int),
// every other kind as double.
bool ReadsAsInteger(const IParam* param)
{
    const IParam::ParamType t = param->Type();
    return t == IParam::ParamType::Bool || t == IParam::ParamType::Int ||
           t == IParam::ParamType::Enum;
}

// Taking args by reference advances the caller's list, so successive calls read successive
// arguments.
double NextValueFor(const IParam* param, va_list& args)
{
    return ReadsAsInteger(param) ? static_cast<double>(va_arg(args, int)) : va_arg(args, double);
}

// Fills a free preset with a name and a chunk; false when every preset is in use.
bool FillPreset(IPreset* preset, const char* name, const IByteChunk& chunk)
{
    // FirstFreePreset passes null here when every slot is taken.
    if (!preset)
        return false;
    preset->chunk.Clear();
    if (preset->chunk.PutChunk(chunk) < 0)
        return false;
    // The slot is marked used only after the copy succeeded, so a failed append leaves it free.
    preset->initialized = true;
    CopyText(preset->name, name ? name : "Empty");
    return true;
}
} // namespace

// Scans in index order, so the lowest free slot is filled first.
IPreset* IAudioPlugin::FirstFreePreset() const
{
    for (int i = 0; i < presets.GetSize(); ++i)
        if (!presets.Get(i)->initialized)
            return presets.Get(i);
    return nullptr;
}

void IAudioPlugin::MakeUserPresetName(char* out, int outSize) const
{
    // Example: with "user preset 1" and "user preset 2" present, count is 2 and the result is
    // "user preset 3".
    int count = 0;
    for (int i = 0; i < presets.GetSize(); ++i)
        if (std::strstr(presets.Get(i)->name, kUserPresetName))
            ++count;
    std::snprintf(out, static_cast<size_t>(outSize), "%s %d", kUserPresetName, count + 1);
}

const char* IAudioPlugin::GetPresetName(int index) const
{
    const IPreset* preset = presets.Get(index);
    return preset ? preset->name : "";
}

bool IAudioPlugin::IsPresetInitialized(int index) const
{
    const IPreset* preset = presets.Get(index);
    return preset && preset->initialized;
}

const IByteChunk* IAudioPlugin::GetPresetChunk(int index) const
{
    const IPreset* preset = presets.Get(index);
    return preset ? &preset->chunk : nullptr;
}

void IAudioPlugin::StoreDefaultPreset(const char* name, int count)
{
    FwMutexLock lock(mutex);
    for (int i = 0; i < count; ++i)
    {
        // Each copy takes the next free slot; when none remain the loop stops with the copies made
        // so far.
        IPreset* preset = FirstFreePreset();
        if (!preset)
            return;
        preset->initialized = true;
        CopyText(preset->name, name ? name : "Empty");
        preset->chunk.Clear();
        WriteState(&preset->chunk);
    }
}

bool IAudioPlugin::MakePresetFromValues(const char* name, ...)
{
    FwMutexLock lock(mutex);
    IByteChunk chunk;
    va_list args;
    va_start(args, name);
    // One argument per parameter in index order, int for Bool, Int and Enum and double otherwise;
    // the chunk holds one double per parameter.
    for (int i = 0; i < NParams(); ++i)
        chunk.Put(NextValueFor(GetParam(i), args));
    va_end(args);
    return FillPreset(FirstFreePreset(), name, chunk);
}

bool IAudioPlugin::MakePresetFromNamedParams(const char* name, int count, ...)
{
    FwMutexLock lock(mutex);
    // Each slot starts as the sentinel; parameters not named in the list take their current value
    // below.
    std::vector<double> values(static_cast<size_t>(NParams()), kUnsetValue);
    va_list args;
    va_start(args, count);
    for (int i = 0; i < count; ++i)
    {
        // Arguments come as count pairs of index and value; a repeated index keeps its last value.
        const int index = va_arg(args, int);
        const IParam* param = GetParam(index);
        // The type of the value that follows depends on the parameter; after an unknown index
        // the rest of the list cannot be read safely.
        if (!param)
            break;
        values[static_cast<size_t>(index)] = NextValueFor(param, args);
    }
    va_end(args);
    IByteChunk chunk;
    for (int i = 0; i < NParams(); ++i)
    {
        // Example: with 3 parameters and the single pair (2, 0.5), the chunk holds the current
        // values of parameters 0 and 1, then 0.5.
        const double v = values[static_cast<size_t>(i)] == kUnsetValue
                             ? GetParam(i)->Value()
                             : values[static_cast<size_t>(i)];
        chunk.Put(v);
    }
    return FillPreset(FirstFreePreset(), name, chunk);
}

bool IAudioPlugin::MakePresetFromChunk(const char* name, const IByteChunk& chunk)
{
    FwMutexLock lock(mutex);
    return FillPreset(FirstFreePreset(), name, chunk);
}

bool IAudioPlugin::MakePresetFromBlob(const char* name, const char* base64Text, int byteCount)
{
    if (byteCount < 0)
        return false;
    IByteChunk chunk;
    // Resize zero-fills, so bytes the decoder does not write stay zero.
    if (!chunk.Resize(byteCount))
        return false;
    Base64Decode(base64Text, chunk.GetBytes(), byteCount);
    // The mutex is taken only inside MakePresetFromChunk, after decoding.
    return MakePresetFromChunk(name, chunk);
}

bool IAudioPlugin::RestorePreset(int index)
{
    FwMutexLock lock(mutex);
    IPreset* preset = presets.Get(index);
    if (!preset)
        return false;
    bool restored;
    // An unused slot becomes a new user preset holding the current state instead of changing the
    // parameters.
    if (!preset->initialized)
    {
        preset->initialized = true;
        MakeUserPresetName(preset->name, IPreset::kNameSize);
        preset->chunk.Clear();
        restored = WriteState(&preset->chunk);
    }
    else
    {
        // ReadState applies the stored chunk to the parameters; a returned position of 0 or less
        // counts as failure.
        restored = ReadState(&preset->chunk, 0) > 0;
    }
    if (!restored)
        return false;
    // The index is set before the callbacks so that they see the restored preset as current.
    currentPreset = index;
    OnPresetRestored();
    PushValuesToEditor();
    return true;
}

bool IAudioPlugin::RestorePresetByName(const char* name)
{
    if (!name || name[0] == '\0')
        return false;
    FwMutexLock lock(mutex);
    for (int i = 0; i < presets.GetSize(); ++i)
        if (std::strcmp(presets.Get(i)->name, name) == 0)
            return RestorePreset(i);
    return false;
}

void IAudioPlugin::ModifyCurrentPreset(const char* name)
{
    FwMutexLock lock(mutex);
    IPreset* preset = presets.Get(currentPreset);
    if (!preset)
        return;
    preset->chunk.Clear();
    WriteState(&preset->chunk);
    if (name && name[0] != '\0')
        CopyText(preset->name, name);
}

void IAudioPlugin::DropEmptyPresets()
{
    FwMutexLock lock(mutex);
    // Walks backwards so that a deletion never shifts a slot still to be visited.
    for (int i = presets.GetSize() - 1; i >= 0; --i)
        if (!presets.Get(i)->initialized)
            presets.Delete(i);
}

bool IAudioPlugin::SerializePresets(IByteChunk* chunk)
{
    if (!chunk)
        return false;
    FwMutexLock lock(mutex);
    // Per preset: the name as a length-prefixed string, one flag byte, and the state bytes only
    // when the flag is 1. Neither the preset count nor the state length is written; the reader
    // relies on its own slot count and on ReadState to find where each state ends.
    for (int i = 0; i < presets.GetSize(); ++i)
    {
        const IPreset* preset = presets.Get(i);
        const uint8_t initialized = preset->initialized ? 1 : 0;
        if (chunk->PutStr(preset->name) < 0 || chunk->Put(initialized) < 0)
            return false;
        if (preset->initialized && chunk->PutChunk(preset->chunk) < 0)
            return false;
    }
    return true;
}

int IAudioPlugin::UnserializePresets(const IByteChunk* chunk, int startPos)
{
    if (!chunk)
        return -1;
    FwMutexLock lock(mutex);
    int pos = startPos;
    // A negative pos ends the loop at its next test, so each continue after a failed read also
    // stops it.
    for (int i = 0; i < presets.GetSize() && pos >= 0; ++i)
    {
        IPreset* preset = presets.Get(i);
        // A stored empty name leaves the slot's old name in place, since GetStr copies nothing for
        // length 0.
        pos = chunk->GetStr(preset->name, IPreset::kNameSize, pos);
        uint8_t initialized = 0;
        if (pos >= 0)
            pos = chunk->Get(&initialized, pos);
        if (pos < 0)
            continue;
        if (initialized == 0)
        {
            preset->initialized = false;
            continue;
        }
        // ReadState applies the stored state to the parameters; WriteState then captures them
        // again as the slot's chunk.
        pos = ReadState(chunk, pos);
        // The preset counts as initialised only with a state that could be read: a damaged
        // bank must not leave a preset whose empty chunk would later reset parameters.
        if (pos > 0)
        {
            preset->chunk.Clear();
            WriteState(&preset->chunk);
            preset->initialized = true;
        }
    }
    // Reading each preset changed the parameters, so the current preset is applied again last.
    RestorePreset(currentPreset);
    // The last position reached; negative once a read has failed.
    return pos;
}
