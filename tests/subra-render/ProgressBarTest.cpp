// SPDX-License-Identifier: MIT
#include "ProgressBar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

// Flushes and rewinds the temporary file, then reads back everything written so far.
std::string Contents(FILE* f)
{
    std::fflush(f);
    std::rewind(f);
    std::string s;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        s += static_cast<char>(c);
    return s;
}

TEST(ProgressBar, DisabledBarWritesNothing)
{
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
        ProgressBar bar(false, 1000, 100, f);
        bar.Update(500);
        bar.Update(1000);
        bar.Finish();
    }
    EXPECT_EQ(Contents(f), "");
    std::fclose(f);
}

TEST(ProgressBar, RedrawsOnlyWhenThePercentageChangesAndErasesItself)
{
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
        // 1000 frames at 100 per second make 10 s: Update(500) shows 50%, "5.0 / 10.0 s" and 20 of
        // the 40 cells filled.
        ProgressBar bar(true, 1000, 100, f);
        bar.Update(0);
        bar.Update(5); // still 0 %
        bar.Update(500);
        bar.Update(2000); // clamps to 100 %
        bar.Finish();
    }
    const std::string s = Contents(f);
    // A second "  0%" must not appear, since the update at 5 frames still rounds to 0% and redraws
    // nothing.
    EXPECT_EQ(s.find("  0%", s.find("  0%") + 1), std::string::npos) << "0 % drawn twice";
    EXPECT_NE(s.find(" 50%  5.0 / 10.0 s"), std::string::npos) << s;
    EXPECT_NE(s.find("100%  10.0 / 10.0 s"), std::string::npos) << s;
    EXPECT_NE(s.find("[####################...................."), std::string::npos) << s;
    // The last bytes are a carriage return and an erase to the end of the line, leaving the line
    // blank.
    EXPECT_EQ(s.substr(s.size() - 4), "\r\033[K");
    std::fclose(f);
}

TEST(ProgressBar, ShortInputsAndQuietRunsGetNoBar)
{
    // Whatever standard error is, these never show a bar.
    EXPECT_FALSE(ProgressBar::ShouldShow(true, 44100 * 60, 44100));
    EXPECT_FALSE(ProgressBar::ShouldShow(false, 44100 * 3, 44100));
    EXPECT_FALSE(ProgressBar::ShouldShow(false, -1, 44100));
}

} // namespace
