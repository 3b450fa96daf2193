// SPDX-License-Identifier: MIT
#include "HostIdentity.h"
#include "TestPlugin.h"

#include <gtest/gtest.h>

#include <string>

// Probes match case-insensitively anywhere in the text, including inside other words, and the
// first probe that matches decides. "Steinberg cubase and nuendo" gives 3 because cubase is tried
// before nuendo. "deliverable" gives 9 because it contains "live". Empty text, null text and
// unmatched text all give 0.
TEST(HostIdentity, ProbesDecideInTheirOrder)
{
    const struct
    {
        const char* text;
        int host;
    } cases[] = {
        {"Logic Pro X", 21},
        {"com.apple.logic10", 21},
        {"CUBASE 12", 3},
        {"Steinberg cubase and nuendo", 3}, // cubase is probed before nuendo
        {"Nuendo", 4},
        {"", 0},
        {nullptr, 0},
        {"Ableton Live 11", 9},
        {"deliverable", 9}, // "live" inside another word
        {"REAPER64", 1},
        {"Cakewalk Sonar", 5},
        {"Samplitude", 8},
        {"Fruity Wrapper", 7},
        {"Melodyne", 12},
        {"vstmanlib scan", 13},
        {"com.apple.aulab", 14},
        {"com.apple.garageband10", 22},
        {"Forte 4", 15},
        {"Chainer", 16},
        {"Adobe Audition", 17},
        {"Orion", 18},
        {"SAWStudio64", 20},
        {"Digital Performer", 23},
        {"AudioMulch", 25},
        {"com.presonus.studioone", 26},
        {"VST3PluginTestHost", 27},
        {"ProTools", 2},
        {"Ardour 8", 28},
        {"OpenMPT", 30},
        {"Renoise", 29},
        {"Standalone", 24},
        {"Mixcraft", 31},
        {"some other host", 0},
    };
    for (const auto& c : cases)
    {
        // SCOPED_TRACE cannot take a null pointer, so the null case is labelled "(null)".
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(LookUpHost(c.text), c.host);
    }
}

TEST(HostIdentity, LongTextsAreCutBeforeProbing)
{
    // "logic" is 5 characters, so pad + "logic" is kHostTextSize - 1 long and still fits with its
    // terminator. One extra 'x' pushes the final 'c' out of the copy, which leaves "logi", and
    // that matches nothing.
    const std::string pad(kHostTextSize - 1 - 5, 'x');
    EXPECT_EQ(LookUpHost((pad + "logic").c_str()), kHostLogic); // fits the copy exactly
    EXPECT_EQ(LookUpHost((pad + "xlogic").c_str()), kHostUnknown);
    // A very long input is cut like any other and does not match a probe.
    EXPECT_EQ(LookUpHost(std::string(100000, 'L').c_str()), kHostUnknown);
}

// Some ids that LookUpHost can return (12 and 31) still have no display name and read "Unknown",
// as do 0 and out-of-range ids. ApiName returns an empty string, not null, outside 0..6.
TEST(HostIdentity, DisplayNamesAndInterfaceNames)
{
    const struct
    {
        int host;
        const char* name;
    } hosts[] = {{1, "Reaper"},   {2, "ProTools"}, {3, "Cubase"},   {6, "Vegas"},
                 {9, "Live"},     {12, "Unknown"}, {21, "Logic"},   {27, "VST3PluginTestHost"},
                 {31, "Unknown"}, {0, "Unknown"},  {-1, "Unknown"}, {99, "Unknown"}};
    for (const auto& h : hosts)
        EXPECT_STREQ(HostDisplayName(h.host), h.name) << h.host;

    const char* apis[] = {"VST2", "VST3", "AU", "RTAS", "AAX", "Standalone", "LV2"};
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(ApiName(i), apis[i]);
    EXPECT_STREQ(ApiName(7), "");
    EXPECT_STREQ(ApiName(-1), "");
}

// The host comes from info.hostName: "Logic Pro X" resolves through LookUpHost to kHostLogic, with
// display name "Logic". An explicit SetHost afterwards overrides the looked-up host and stores the
// version exactly as passed.
TEST(HostIdentity, PluginIdentifiesItsHostOnFirstUse)
{
    TestInstanceInfo info;
    info.hostName = "Logic Pro X";
    TestPlugin plugin("1-1-0 2-2-0", 1, info);
    EXPECT_EQ(plugin.GetHost(), kHostLogic);
    EXPECT_STREQ(plugin.GetHostName(), "Logic");
    EXPECT_STREQ(plugin.GetApiString(), "AU");

    // A host that announces itself replaces the earlier result.
    plugin.SetHost("Cubase", 0x0A0203);
    EXPECT_EQ(plugin.GetHost(), kHostCubase);
    EXPECT_EQ(plugin.GetHostVersion(), 0x0A0203);
}
