// SPDX-License-Identifier: MIT
// Writes the bundle's Turtle files from the plugin's own parameter table, identity, channel
// configurations and presets:
//   subra-lv2-ttl OUTPUT_DIR BINARY PLUGIN_CLASS [--editor-ui UI_BINARY]
//                 [--ui URI CLASS_URI UI_BINARY]...
// --editor-ui describes the UI that shows the plugin's own editor (Lv2EditorUiDescription.h).
#include "Lv2EditorUiDescription.h"
#include "Lv2PluginFactory.h"
#include "Lv2Turtle.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace
{
bool WriteFile(const std::string& path, const std::string& text)
{
    // An existing file is replaced.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // Checked after close, so a failure to open, write or flush is reported alike.
    if (!out)
    {
        std::fprintf(stderr, "subra-lv2-ttl: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // The output folder, binary and plugin class are required; a usage error exits with 2.
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: subra-lv2-ttl OUTPUT_DIR BINARY PLUGIN_CLASS "
                             "[--editor-ui UI_BINARY] [--ui URI CLASS_URI UI_BINARY]...\n");
        return 2;
    }
    const std::string dir = argv[1];
    Lv2BundleFiles files;
    files.binary = argv[2];
    files.pluginClass = argv[3];
    for (int i = 4; i < argc;)
    {
        // The bounds check makes a trailing option without its arguments fall through to the error
        // below.
        if (std::strcmp(argv[i], "--editor-ui") == 0 && i + 1 < argc)
        {
            files.uis.push_back(Lv2EditorUiEntry(Lv2UriBase(), argv[i + 1]));
            i += 2;
        }
        else if (std::strcmp(argv[i], "--ui") == 0 && i + 3 < argc)
        {
            // A plain --ui entry lists no features or interfaces, so the plugin file adds no
            // statement for it.
            files.uis.push_back({argv[i + 1], argv[i + 2], argv[i + 3], {}, {}, {}});
            i += 4;
        }
        else
        {
            std::fprintf(stderr, "subra-lv2-ttl: expected --editor-ui UI_BINARY or "
                                 "--ui URI CLASS_URI UI_BINARY\n");
            return 2;
        }
    }

    // Built by the same factory as the module, so the descriptions match the plugin the host
    // loads.
    std::unique_ptr<IAudioPluginLV2> plugin(CreateLv2Plugin());
    const std::vector<Lv2Variant> variants = Lv2Variants(*plugin, Lv2UriBase());
    // Without a variant there would be no plugin to describe, so nothing is written.
    if (variants.empty())
    {
        std::fprintf(stderr, "subra-lv2-ttl: the plugin has no channel configuration for LV2\n");
        return 1;
    }
    // && stops at the first failed write, leaving the later files unwritten, and makes the exit
    // status 1.
    const bool ok = WriteFile(dir + "/manifest.ttl", Lv2ManifestTtl(*plugin, variants, files)) &&
                    WriteFile(dir + "/" + files.pluginTtl,
                              Lv2PluginTtl(*plugin, variants, files, Lv2UriBase())) &&
                    WriteFile(dir + "/" + files.presetsTtl, Lv2PresetsTtl(*plugin, variants));
    return ok ? 0 : 1;
}
