// SPDX-License-Identifier: MIT
#pragma once

#include <AudioUnit/AudioUnit.h>
#include <CoreFoundation/CoreFoundation.h>

#include <memory>
#include <string>

/// A component bundle (a ".component" folder) loaded into the process: its Info.plist read, its
/// executable loaded with the dynamic loader, and the audio component factory that its
/// description names registered under that description, as the system registers a bundle's
/// components. Main thread only.
class AuBundle
{
public:
    /// Loads the bundle at path (the folder ending in ".component"). Throws AuHostError with a
    /// message when the folder, its description or its factory function cannot be found.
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
    const AudioComponentDescription& Description() const { return mDescription; }
    /// Name of the exported factory function, as the description names it.
    const std::string& FactoryName() const { return mFactoryName; }
    /// The registered component, to open instances of.
    AudioComponent GetComponent() const { return mComponent; }
    /// Contents/Resources of the bundle.
    std::string ResourcesPath() const { return mPath + "/Contents/Resources"; }
    CFBundleRef GetCFBundle() const { return mBundle; }

private:
    AuBundle() = default;

    std::string mPath;
    std::string mIdentifier;
    std::string mName;
    std::string mFactoryName;
    UInt32 mVersion = 0;
    AudioComponentDescription mDescription{};
    CFBundleRef mBundle = nullptr;
    AudioComponent mComponent = nullptr;
};

/// Four-character code as text ("aufx"), and back (0 when the text is not four characters).
std::string FourCCToString(OSType code);
OSType FourCCFromString(const std::string& text);
