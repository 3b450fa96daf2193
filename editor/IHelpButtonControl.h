// SPDX-License-Identifier: MIT
#pragma once

#include "IBitmapControl.h"

#include <string>

/// A bitmap button that opens a document (the manual) in the system's viewer.
class IHelpButtonControl : public IBitmapControl
{
public:
    /// Paths of this length or longer are cut.
    static constexpr size_t kMaxPath = 1024;

    IHelpButtonControl(IAudioPlugin* plugin, int x, int y, const IBitmapStrip& strip,
                       const char* documentPath);

    void MouseDown(int x, int y, const IMouseFlags& mod) override;

    const std::string& GetPath() const { return path; }

private:
    std::string path;
};
