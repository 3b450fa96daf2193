// SPDX-License-Identifier: MIT
#include "ParamTable.h"

#include "RenderError.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace
{

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first, so std::equal never reads past the end of b. Each char is cast
    // to unsigned char before tolower, because tolower is undefined for negative values other than
    // EOF.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string RangeText(const ParamInfo& p)
{
    std::string s = FormatParamValue(p.min) + " to " + FormatParamValue(p.max);
    if (!p.unit.empty())
        s += " " + p.unit;
    return s;
}

} // namespace

std::string FormatParamValue(double v)
{
    char buf[64];
    // -0.0 compares equal to 0.0, so it is printed as 0. %.10g keeps at most ten significant
    // digits and drops trailing zeros: 0.5 prints "0.5", 2000 prints "2000" and 1e-12 prints
    // "1e-12".
    std::snprintf(buf, sizeof buf, "%.10g", v == 0.0 ? 0.0 : v); // no "-0"
    return buf;
}

std::string ValueProblem(const ParamInfo& p, double value, const std::string& text)
{
    if (!std::isfinite(value))
        return p.name + " = " + text + " is not a finite number";
    // Both bounds are inclusive, so a parameter ranging from 0 to 1 accepts exactly 1.
    if (!(value >= p.min && value <= p.max))
        return p.name + " = " + text + " is out of range: " + p.name + " takes " + RangeText(p);
    return "";
}

int FindParam(const std::vector<ParamInfo>& table, const std::string& name)
{
    // The first case-insensitive match in table order is returned.
    for (size_t i = 0; i < table.size(); ++i)
        if (EqualNoCase(table[i].name, name))
            return static_cast<int>(i);
    return -1;
}

std::vector<ParamSetting> ResolveAssignments(const std::vector<ParamInfo>& table,
                                             const std::vector<ParamAssignment>& assignments)
{
    std::vector<ParamSetting> out;
    for (const ParamAssignment& a : assignments)
    {
        // The first bad assignment throws, and everything resolved before it is dropped with out.
        // A name given twice yields two settings, in order, so the later value is applied last.
        const int i = FindParam(table, a.name);
        if (i < 0)
        {
            std::string known;
            for (const ParamInfo& p : table)
                known += (known.empty() ? "" : ", ") + p.name;
            throw RenderError::Usage("unknown parameter '" + a.name + "' (known: " + known + ")");
        }
        const ParamInfo& p = table[static_cast<size_t>(i)];
        const std::string problem = ValueProblem(p, a.value, a.text);
        if (!problem.empty())
            throw RenderError::Usage(problem);
        out.push_back({p.id, a.value});
    }
    return out;
}

std::string FormatParamTable(const std::vector<ParamInfo>& table)
{
    // The name column is at least 4 wide, the width of its "name" heading.
    size_t nameWidth = 4;
    for (const ParamInfo& p : table)
        nameWidth = std::max(nameWidth, p.name.size());

    std::string out;
    char line[256];
    std::snprintf(line, sizeof line, "%-*s  %10s  %10s  %10s  %s\n", static_cast<int>(nameWidth),
                  "name", "min", "max", "default", "unit");
    out += line;
    for (const ParamInfo& p : table)
    {
        std::snprintf(line, sizeof line, "%-*s  %10s  %10s  %10s  %s", static_cast<int>(nameWidth),
                      p.name.c_str(), FormatParamValue(p.min).c_str(),
                      FormatParamValue(p.max).c_str(), FormatParamValue(p.defaultValue).c_str(),
                      p.unit.c_str());
        std::string row = line;
        // Trailing padding is trimmed. For example, a parameter with no unit would otherwise end
        // in the two-space gap before its empty unit column.
        row.erase(row.find_last_not_of(' ') + 1);
        out += row + "\n";
    }
    return out;
}
