// SPDX-License-Identifier: MIT
#include "IParam.h"

#include "CopyText.h"
#include "NumericConstants.h"
#include "TruncToInt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// ln(10)/20 to 13 decimals: a value in dB times this is the natural log of its linear gain.
// More decimals than this add nothing a host or the editor can show.
constexpr int kMaxDisplayPrecision = 6;

// Counts the decimals needed to make the step whole: 0.5 gives 1, 0.25 gives 2 (2.5, then 25), 1
// gives 0; a step that never becomes whole stops at the limit.
int PrecisionFromStep(double step)
{
    int p = 0;
    double s = step;
    while (p < kMaxDisplayPrecision && s != std::floor(s))
    {
        ++p;
        s *= 10.0;
    }
    return p;
}
} // namespace

void IParam::DefineDouble(const char* nameText, double defaultVal, double minVal, double maxVal,
                          double stepVal, const char* labelText, const char* groupText,
                          double shapeVal)
{
    // Each Define sets the type only while it is None, so in DefineBool, DefineInt, DefineDouble
    // the outermost call decides it, and a parameter defined again keeps its first type.
    if (type == ParamType::None)
        type = ParamType::Double;
    CopyText(name, nameText);
    CopyText(label, labelText);
    CopyText(group, groupText);
    value = defaultVal;
    defaultValue = defaultVal;
    min = minVal;
    // The range is kept at least one step wide: min 0, max 0, step 1 gives max 1.
    max = std::max(maxVal, minVal + stepVal);
    step = stepVal;
    displayPrecision = PrecisionFromStep(stepVal);
    SetShape(shapeVal);
}

void IParam::DefineInt(const char* nameText, int defaultVal, int minVal, int maxVal,
                       const char* labelText, const char* groupText)
{
    if (type == ParamType::None)
        type = ParamType::Int;
    // Integer kinds always get step 1 and a linear taper.
    DefineDouble(nameText, defaultVal, minVal, maxVal, 1.0, labelText, groupText, 1.0);
}

void IParam::DefineEnum(const char* nameText, int defaultVal, int count, const char* labelText,
                        const char* groupText)
{
    if (type == ParamType::None)
        type = ParamType::Enum;
    // Example: count 3 gives the range 0..2; count 1 gives max 0, which DefineDouble widens to 1.
    DefineInt(nameText, defaultVal, 0, count - 1, labelText, groupText);
}

void IParam::DefineBool(const char* nameText, bool defaultVal, const char* labelText,
                        const char* groupText)
{
    if (type == ParamType::None)
        type = ParamType::Bool;
    DefineInt(nameText, defaultVal ? 1 : 0, 0, 1, labelText, groupText);
    // Each call appends entries; a second call adds duplicates, and lookups return the first
    // match.
    AddDisplayText(0, "off");
    AddDisplayText(1, "on");
}

void IParam::Define(const ParamRecord& record)
{
    // An Int record's step is ignored and its doubles are converted to int; the group stays empty
    // in both cases.
    if (record.kind == ParamRecord::Kind::Int)
        DefineInt(record.name, static_cast<int>(record.defaultValue),
                  static_cast<int>(record.minValue), static_cast<int>(record.maxValue),
                  record.unit);
    else
        DefineDouble(record.name, record.defaultValue, record.minValue, record.maxValue,
                     record.step, record.unit);
}

void IParam::SetShape(double shapeVal)
{
    // ToNormalized raises to 1 / shape, so a zero shape is kept out.
    if (shapeVal != 0.0)
        shape = shapeVal;
}

void IParam::AddDisplayText(int intValue, const char* text)
{
    const int n = displayTexts.GetSize();
    // When the buffer cannot grow the entry is dropped without notice.
    if (!displayTexts.Resize(n + 1))
        return;
    DisplayText& entry = displayTexts[n];
    entry.value = intValue;
    // The text array is zeroed first so the bytes after the terminator are defined too.
    std::memset(entry.text, 0, sizeof(entry.text));
    CopyText(entry.text, text);
}

void IParam::SetValueClamped(double v)
{
    // A NaN would pass both comparisons below and reach the engines.
    if (!std::isfinite(v))
        return;
    // Below min gives min, above max gives max, anything between is stored as given.
    value = v < min ? min : std::min(v, max);
}

void IParam::SetNormalized(double normalized)
{
    if (!std::isfinite(normalized))
        return;
    double v = FromNormalized(normalized);
    // Example: Int range 0..10 with shape 1, position 0.34 maps to 3.4 and rounds to 3.
    if (type != ParamType::Double && step > 0.0)
        v = std::floor(v / step + 0.5) * step;
    v = std::min(v, max);
    // Checked again because a finite position can still map to a value that is not finite.
    if (std::isfinite(v))
        value = v;
}

double IParam::ToNormalized(double realValue) const
{
    // A zero-width range has only one position.
    if (!(max > min))
        return 0.0;
    const double v = std::min(std::max(realValue, min), max);
    // Example: range 0..100 with shape 2: value 25 gives 0.25, whose square root is 0.5;
    // FromNormalized(0.5) gives 0.5 squared times 100, back to 25.
    return std::pow((v - min) / (max - min), 1.0 / shape);
}

double IParam::FromNormalized(double normalized) const
{
    return min + std::pow(normalized, shape) * (max - min);
}

double IParam::DbToAmp() const
{
    return std::exp(value * kNeperPerDb);
}

void IParam::GetBounds(double* outMin, double* outMax) const
{
    if (outMin)
        *outMin = min;
    if (outMax)
        *outMax = max;
}

const char* IParam::GetLabel() const
{
    const char* text = GetDisplayText(TruncToInt(value));
    return text[0] != '\0' ? "" : label;
}

const char* IParam::GetDisplayText(int intValue) const
{
    for (int i = 0; i < displayTexts.GetSize(); ++i)
        if (displayTexts[i].value == intValue)
            return displayTexts[i].text;
    return "";
}

const char* IParam::GetDisplayTextAt(int index, int* outValue) const
{
    if (index < 0 || index >= displayTexts.GetSize())
        return "";
    if (outValue)
        *outValue = displayTexts[index].value;
    return displayTexts[index].text;
}

bool IParam::LookUpDisplayText(const char* text, int* outValue) const
{
    if (!text)
        return false;
    for (int i = 0; i < displayTexts.GetSize(); ++i)
    {
        if (std::strcmp(displayTexts[i].text, text) == 0)
        {
            if (outValue)
                *outValue = displayTexts[i].value;
            return true;
        }
    }
    return false;
}

void IParam::FormatForHost(double v, bool isNormalized, char* out, int outSize,
                           bool useDisplayText) const
{
    if (!out || outSize <= 0)
        return;
    if (isNormalized)
        v = FromNormalized(v);
    if (useDisplayText)
    {
        // The display text is chosen from the value before any negation.
        const char* text = GetDisplayText(TruncToInt(v));
        if (text[0] != '\0')
        {
            CopyText(out, outSize, text);
            return;
        }
    }
    // Negation only changes the printed number, not the display-text lookup or the stored value.
    if (negateDisplay)
        v = -v;
    // snprintf cuts the text to the buffer, so a huge value cannot overrun a host's field.
    if (displayPrecision != 0)
        std::snprintf(out, static_cast<size_t>(outSize), "%.*f", displayPrecision, v);
    else
        std::snprintf(out, static_cast<size_t>(outSize), "%d", TruncToInt(v));
}
