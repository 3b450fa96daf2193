// SPDX-License-Identifier: MIT
#pragma once

#include <AudioUnit/AudioUnit.h>
#include <CoreFoundation/CoreFoundation.h>

#include <memory>
#include <string>

/// A component bundle (a ".component" folder) loaded into the process: its Info.plist read, its
/// executable loaded with the dynamic loader, and its entry function registered with the
/// Component Manager under the description the bundle declares. Main thread only.
class AuBundle
{
public:
    /// Loads the bundle at path (the folder ending in ".component"). Throws AuHostError with a
    /// message when the folder, its description or its entry function cannot be found.
    static std::unique_ptr<AuBundle> Load(const std::string& path);
    /// Unregisters the component; every instance must be closed before.
    ~AuBundle();
    AuBundle(const AuBundle&) = delete;
    AuBundle& operator=(const AuBundle&) = delete;

    const std::string& Path() const { return mPath; }
    /// CFBundleIdentifier of Info.plist.
    const std::string& Identifier() const { return mIdentifier; }
    /// The component's name from its description, e.g. "Tarnwig: ZT Subra".
    const std::string& Name() const { return mName; }
    /// The component version from its description (major << 16 | minor << 8 | revision).
    UInt32 Version() const { return mVersion; }
    const ComponentDescription& Description() const { return mDescription; }
    /// Name of the exported entry function, as the description names it.
    const std::string& EntryName() const { return mEntryName; }
    /// The registered component, to open instances of.
    Component GetComponent() const { return mComponent; }
    /// Contents/Resources of the bundle.
    std::string ResourcesPath() const { return mPath + "/Contents/Resources"; }
    CFBundleRef GetCFBundle() const { return mBundle; }

private:
    AuBundle() = default;

    std::string mPath;
    std::string mIdentifier;
    std::string mName;
    std::string mEntryName;
    UInt32 mVersion = 0;
    ComponentDescription mDescription{};
    CFBundleRef mBundle = nullptr;
    Component mComponent = nullptr;
};

/// Four-character code as text ("aufx"), and back (0 when the text is not four characters).
std::string FourCCToString(OSType code);
OSType FourCCFromString(const std::string& text);
