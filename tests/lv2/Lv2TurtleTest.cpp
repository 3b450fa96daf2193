// SPDX-License-Identifier: MIT
// The Turtle the bundle is described with: numbers, strings and symbols as Turtle reads them,
// and a UI entry carried into the manifest and the plugin description.
#include "Lv2Turtle.h"
#include "Lv2TestHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// Checks the helpers that write the bundle's Turtle. Each number must read back to the same double
// through strtod and contain a point or an exponent, so Turtle reads it as a decimal or double
// rather than an integer. Strings must be quoted with escapes, and names must become symbols. A UI
// listed in the bundle files must be declared in the manifest and linked once from each variant's
// description.
TEST(Lv2Turtle, NumbersReadBackExactlyAndLookLikeDecimals)
{
    const struct
    {
        double value;
        const char* text;
    } cases[] = {{-100.0, "-100.0"},   {0.0, "0.0"},     {0.1, "0.1"},
                 {1.5, "1.5"},         {500.0, "500.0"}, {-12.0, "-12.0"},
                 {1.0 / 3.0, nullptr}, {1e-9, nullptr},  {6.02e23, nullptr}};
    for (const auto& c : cases)
    {
        const std::string t = Lv2TurtleNumber(c.value);
        // A null text checks only the round trip and the point or exponent, not the exact
        // spelling.
        if (c.text)
        {
            EXPECT_EQ(t, c.text);
        }
        EXPECT_EQ(std::strtod(t.c_str(), nullptr), c.value) << t;
        EXPECT_NE(t.find_first_of(".e"), std::string::npos) << t;
    }
}

TEST(Lv2Turtle, StringsAndSymbols)
{
    // Quote, backslash and newline each become a backslash escape inside the surrounding quotes.
    EXPECT_EQ(Lv2TurtleString("a \"b\" \\ c\nd"), "\"a \\\"b\\\" \\\\ c\\nd\"");
    const struct
    {
        const char* name;
        const char* symbol;
    } cases[] = {{"PhantomFreq", "PhantomFreq"},
                 {"Out Gain", "Out_Gain"},
                 {"2nd", "_2nd"},
                 {"a-b/c", "a_b_c"}};
    // Spaces and punctuation become underscores, and a leading digit gets an underscore in front.
    for (const auto& c : cases)
        EXPECT_EQ(Lv2Symbol(c.name), c.symbol);
}

TEST(Lv2Turtle, UiEntriesReachManifestAndPlugins)
{
    std::unique_ptr<IAudioPluginLV2> plugin(CreateLv2Plugin());
    const auto variants = Lv2Variants(*plugin, Lv2UriBase());
    Lv2BundleFiles files;
    files.binary = "ZT-Subra.so";
    const std::string withoutUi = Lv2PluginTtl(*plugin, variants, files, Lv2UriBase());
    // With no UI in files, no plugin carries a ui:ui link.
    EXPECT_EQ(withoutUi.find("ui:ui"), std::string::npos);

    files.uis.push_back({"urn:tarnwig:zt-subra:ui",
                         "http://lv2plug.in/ns/extensions/ui#X11UI",
                         "ZT-Subra-ui.so",
                         {},
                         {},
                         {}});
    const std::string manifest = Lv2ManifestTtl(*plugin, variants, files);
    EXPECT_NE(manifest.find("<urn:tarnwig:zt-subra:ui>\n    a "
                            "<http://lv2plug.in/ns/extensions/ui#X11UI> ;\n    ui:binary "
                            "<ZT-Subra-ui.so>"),
              std::string::npos)
        << manifest;
    const std::string description = Lv2PluginTtl(*plugin, variants, files, Lv2UriBase());
    size_t uses = 0;
    // Counts each occurrence of the UI link; there must be exactly one per variant.
    for (size_t at = description.find("ui:ui <urn:tarnwig:zt-subra:ui>"); at != std::string::npos;
         at = description.find("ui:ui <urn:tarnwig:zt-subra:ui>", at + 1))
        ++uses;
    EXPECT_EQ(uses, variants.size());
    // A UI that names no features gets no description of its own.
    EXPECT_EQ(description.find("<urn:tarnwig:zt-subra:ui>\n"), std::string::npos);
}
