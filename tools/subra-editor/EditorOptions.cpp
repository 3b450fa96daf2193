// SPDX-License-Identifier: MIT
#include "EditorOptions.h"

#include "RenderError.h"

#include <cstdlib>
#include <sstream>

namespace
{

/// "X,Y" or "X,Y,DX,DY": exactly `count` whole numbers separated by commas.
std::vector<long> ParseNumbers(const std::string& option, const std::string& text, size_t count)
{
    std::vector<long> numbers;
    std::stringstream in(text);
    std::string part;
    // getline splits at each comma. An empty part between two commas still goes to ParseInt.
    while (std::getline(in, part, ','))
    {
        long v = 0;
        if (!ParseInt(part, v))
            throw RenderError::Usage(option + ": '" + text + "' is not a list of whole numbers");
        numbers.push_back(v);
    }
    // For "3,4," getline yields no empty last part, so the text would pass as two numbers; the
    // check on the last character rejects it. Empty text yields no parts and fails the count.
    if (numbers.size() != count || (!text.empty() && text.back() == ','))
        throw RenderError::Usage(option + " expects " + (count == 2 ? "X,Y" : "X,Y,DX,DY") +
                                 ", got '" + text + "'");
    return numbers;
}

void CheckInside(const std::string& option, long x, long y, int width, int height)
{
    // Both axes are half-open: x runs from 0 to width - 1. This also keeps the values in int range
    // for the casts below.
    if (x < 0 || y < 0 || x >= width || y >= height)
        throw RenderError::Usage(option + ": " + std::to_string(x) + "," + std::to_string(y) +
                                 " lies outside the " + std::to_string(width) + " x " +
                                 std::to_string(height) + " editor");
}

/// Drags may leave the editor (a real pointer can), but not by absurd amounts.
constexpr long kMaxDragDistance = 100000;

} // namespace

EditorOptions ParseEditorOptions(const std::vector<std::string>& args, int width, int height)
{
    EditorOptions o;
    // Options apply in order, so an invalid option before --help still throws.
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& name = args[i];
        // Takes the next argument as the value and advances i past it, so the loop skips it. It
        // throws when the option is the last argument.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw RenderError::Usage(name + " needs a value");
            return args[++i];
        };
        if (name == "-h" || name == "--help")
        {
            o.help = true;
            // Returns at once, so nothing after --help or --version is checked, including the
            // window-only rule at the end.
            return o;
        }
        if (name == "--version")
        {
            o.version = true;
            return o;
        }
        if (name == "--snapshot")
            o.snapshotPath = value();
        else if (name == "--set")
            o.assignments.push_back(ParseAssignment(value()));
        else if (name == "--state")
            o.statePath = value();
        else if (name == "--save-state")
            o.saveStatePath = value();
        else if (name == "--still")
            o.stillClock = true;
        else if (name == "--parent")
        {
            const std::string& id = value();
            char* end = nullptr;
            // Base 0 accepts decimal, 0x-prefixed hex and 0-prefixed octal. A nonzero *end means
            // characters followed the number. Zero, which means the tool's own window, and values
            // above 32 bits are refused.
            const unsigned long long window = std::strtoull(id.c_str(), &end, 0);
            if (id.empty() || *end || window == 0 || window > 0xFFFFFFFFull)
                throw RenderError::Usage("--parent: '" + id + "' is not an X window id");
            o.parentWindow = static_cast<unsigned long>(window);
        }
        else if (name == "--bundle")
            o.bundlePath = value();
        else if (name == "--print-state")
            o.printState = true;
        else if (name == "--hover" || name == "--click")
        {
            // ParseNumbers returns exactly two numbers, so n[0] and n[1] exist.
            const std::vector<long> n = ParseNumbers(name, value(), 2);
            CheckInside(name, n[0], n[1], width, height);
            EditorEvent e;
            e.kind = name == "--hover" ? EditorEvent::Kind::Hover : EditorEvent::Kind::Click;
            e.x = static_cast<int>(n[0]);
            e.y = static_cast<int>(n[1]);
            o.events.push_back(e);
        }
        else if (name == "--drag")
        {
            const std::vector<long> n = ParseNumbers(name, value(), 4);
            CheckInside(name, n[0], n[1], width, height);
            // Only the start must lie inside; the end may leave the editor. For example, --drag
            // 10,10,-50,0 ends at x = -40 and is accepted. The bound keeps x + dx within int
            // range.
            if (std::labs(n[2]) > kMaxDragDistance || std::labs(n[3]) > kMaxDragDistance)
                throw RenderError::Usage(name + ": a drag of more than " +
                                         std::to_string(kMaxDragDistance) + " pixels");
            EditorEvent e;
            e.kind = EditorEvent::Kind::Drag;
            e.x = static_cast<int>(n[0]);
            e.y = static_cast<int>(n[1]);
            e.dx = static_cast<int>(n[2]);
            e.dy = static_cast<int>(n[3]);
            o.events.push_back(e);
        }
        else if (name == "--type")
        {
            EditorEvent e;
            e.kind = EditorEvent::Kind::Type;
            // The text is taken as given; an empty value is allowed.
            e.text = value();
            o.events.push_back(e);
        }
        else
            throw RenderError::Usage("unknown option '" + name + "' (see --help)");
    }
    // The window-only options are refused once --snapshot or --print-state is given. For example,
    // --snapshot a.png --still throws. Without either, all are allowed.
    if (!o.Interactive() && (!o.saveStatePath.empty() || o.parentWindow || o.stillClock))
        throw RenderError::Usage("--save-state, --parent and --still belong to the window; "
                                 "leave out --snapshot and --print-state");
    return o;
}

std::string EditorUsageText()
{
    // The first lines must match the checks above: the window-only options need neither --snapshot
    // nor --print-state.
    return "usage: subra-editor [--state FILE] [--save-state FILE] [OPTIONS]\n"
           "       subra-editor --snapshot OUT.png [OPTIONS]\n"
           "       subra-editor --print-state [OPTIONS]\n"
           "Opens ZT Subra's editor with a live plugin in a window; closing it (or Ctrl+S)\n"
           "writes the state to --save-state, ready for subra-render --state. With\n"
           "--snapshot or --print-state no window opens: the options and events apply in\n"
           "order and the editor's picture or the settings are written.\n"
           "  --save-state FILE   window: write the state here on close and on Ctrl+S\n"
           "  --parent ID         window: open inside the X window ID instead of its own\n"
           "  --still             window: hold the animations still, as snapshots show them\n"
           "  --snapshot FILE     write the editor's picture (PNG)\n"
           "  --set NAME=VALUE    set a parameter in its own units (repeatable)\n"
           "  --state FILE        load a saved 64-byte state before the --set options\n"
           "  --bundle PATH       read the artwork from another component bundle\n"
           "  --hover X,Y         move the pointer to X,Y\n"
           "  --click X,Y         press and release the left button at X,Y\n"
           "  --drag X,Y,DX,DY    press at X,Y, move by DX,DY (y grows downwards), release\n"
           "  --type TEXT         type TEXT into the open value field and press return\n"
           "  --print-state       print every parameter as NAME=VALUE afterwards\n"
           "  -h, --help, --version\n";
}
