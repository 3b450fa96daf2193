// SPDX-License-Identifier: MIT
#pragma once

#include "FwTypedBuf.h"
#include "ParamRecord.h"

#include <cstdint>

/// One automatable parameter: its kind, range, taper, display rules and current real value.
/// The record knows nothing of threads; callers hold the plugin mutex while they touch it.
class IParam
{
public:
    /// Kind of parameter; the outermost Define call decides it.
    enum class ParamType : int32_t
    {
        None = 0,
        Bool = 1,
        Int = 2,
        Enum = 3,
        Double = 4
    };

    /// Longest name, label, group or display text, terminator included.
    static constexpr int kTextSize = 32;

    /// A text shown instead of the number for one integer value.
    struct DisplayText
    {
        int32_t value;
        char text[kTextSize];
    };

    IParam() = default;

    /// The general definition; texts longer than 31 characters are cut to fit.
    void DefineDouble(const char* name, double defaultVal, double minVal, double maxVal,
                      double step, const char* label = "", const char* group = "",
                      double shape = 1.0);
    void DefineInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label = "",
                   const char* group = "");
    void DefineEnum(const char* name, int defaultVal, int count, const char* label = "",
                    const char* group = "");
    void DefineBool(const char* name, bool defaultVal, const char* label = "",
                    const char* group = "");
    /// Defines the parameter from a table record: DefineDouble or DefineInt with its fields.
    void Define(const ParamRecord& record);
    /// Sets the taper exponent; 0.0 is ignored.
    void SetShape(double shape);
    void AddDisplayText(int value, const char* text);

    double Value() const { return value; }
    /// Stores v limited to min..max; a NaN or infinite v leaves the value unchanged.
    void SetValueClamped(double v);
    /// Stores the real value for a 0..1 position, rounded to the step unless the kind is Double
    /// and limited to max; a position that maps to no finite value leaves the value unchanged.
    void SetNormalized(double normalized);
    double GetNormalized() const { return ToNormalized(value); }
    double ToNormalized(double realValue) const;
    double FromNormalized(double normalized) const;
    /// The value read as decibels, as a linear gain.
    double DbToAmp() const;
    void GetBounds(double* outMin, double* outMax) const;

    ParamType Type() const { return type; }
    double GetMin() const { return min; }
    double GetMax() const { return max; }
    double GetStep() const { return step; }
    double GetShape() const { return shape; }
    double GetDefault() const { return defaultValue; }
    int GetDisplayPrecision() const { return displayPrecision; }
    bool GetNegateDisplay() const { return negateDisplay; }
    bool GetCanAutomate() const { return canAutomate; }
    bool GetIsMeta() const { return isMeta; }
    void SetNegateDisplay(bool negate) { negateDisplay = negate; }
    void SetCanAutomate(bool automate) { canAutomate = automate; }
    void SetIsMeta(bool meta) { isMeta = meta; }

    const char* GetName() const { return name; }
    const char* GetGroup() const { return group; }
    /// The unit label, or empty text while the current value shows a display text.
    const char* GetLabel() const;
    /// The first display text for intValue, or empty text.
    const char* GetDisplayText(int intValue) const;
    int CountDisplayTexts() const { return displayTexts.GetSize(); }
    /// Text of entry index (empty text out of range) and, when outValue is given, its value.
    const char* GetDisplayTextAt(int index, int* outValue) const;
    /// Finds the first entry whose text equals text exactly; false leaves outValue alone.
    bool LookUpDisplayText(const char* text, int* outValue) const;

    /// Prints v (a real value, or a 0..1 position when isNormalized) into out, which holds
    /// outSize bytes; the text is cut to fit.
    void FormatForHost(double v, bool isNormalized, char* out, int outSize,
                       bool useDisplayText) const;
    template <int N>
    void FormatForHost(double v, bool isNormalized, char (&out)[N], bool useDisplayText) const
    {
        FormatForHost(v, isNormalized, out, N, useDisplayText);
    }

private:
    ParamType type = ParamType::None;
    double value = 0.0;
    double min = 0.0;
    double max = 1.0;
    double step = 1.0;
    double shape = 1.0;
    double defaultValue = 0.0;
    int32_t displayPrecision = 0;
    char name[kTextSize] = {};
    char label[kTextSize] = {};
    char group[kTextSize] = {};
    bool negateDisplay = false;
    bool canAutomate = true;
    bool isMeta = false;
    FwTypedBuf<DisplayText> displayTexts;
};
