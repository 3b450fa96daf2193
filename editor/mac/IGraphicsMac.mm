// SPDX-License-Identifier: MIT
#include "IGraphicsMac.h"

#import "IGraphicsCocoa.h"

#include "CocoaViewMath.h"
#include "IControl.h"
#include "MakeGraphics.h"
#include "RasterIBitmap.h"
#include "RasterPngBitmap.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
IGraphicsCocoa_vSubra_au* ViewOf(void* view)
{
    return (IGraphicsCocoa_vSubra_au*)view;
}

NSRect ToNSRect(const CocoaRect& r)
{
    return NSMakeRect(r.x, r.y, r.width, r.height);
}

/// The display's own colour profile is used from 10.7 on; older systems present in device RGB.
bool SystemHasDisplayProfiles()
{
    NSProcessInfo* info = [NSProcessInfo processInfo];
    if (![info respondsToSelector:@selector(operatingSystemVersion)])
        return false;
    const NSOperatingSystemVersion v = [info operatingSystemVersion];
    return v.majorVersion > 10 || (v.majorVersion == 10 && v.minorVersion >= 7);
}

/// The last path component of a resource name, split into base name and extension.
void SplitResourceName(const char* name, std::string* base, std::string* extension)
{
    std::string file = name ? name : "";
    const size_t slash = file.find_last_of('/');
    if (slash != std::string::npos)
        file.erase(0, slash + 1);
    const size_t dot = file.find_last_of('.');
    *base = file.substr(0, dot);
    *extension = dot == std::string::npos ? std::string() : file.substr(dot + 1);
}

/// Doubled pictures start on a 32-byte boundary, as the image code reads them fastest.
constexpr uintptr_t kScratchAlignment = 32;
} // namespace

IGraphics* MakeGraphics(IAudioPlugin* plugin, int width, int height, int fps)
{
    return new IGraphicsMac(plugin, width, height, fps);
}

IGraphicsMac::IGraphicsMac(IAudioPlugin* plugin, int width, int height, int fps)
    : IGraphics(plugin, width, height, fps)
{
    NSApplicationLoad();
}

IGraphicsMac::~IGraphicsMac()
{
    CloseEditorView();
    if (colorSpace)
        CGColorSpaceRelease(colorSpace);
}

bool IGraphicsMac::PresentArea(const IRECT& rect, bool overlay)
{
    NSGraphicsContext* gc = [NSGraphicsContext currentContext];
    RasterIBitmap* paint = PaintBitmap();
    if (!view || !gc || !paint)
        return false;
    CGContextRef context = (CGContextRef)[gc graphicsPort];
    if (!context)
        return false;

    if (!colorSpace && SystemHasDisplayProfiles())
        colorSpace = CGDisplayCopyColorSpace(CGMainDisplayID());
    if (!colorSpace)
        colorSpace = CGColorSpaceCreateDeviceRGB();

    const uint32_t* pixels = paint->Bits();
    if (!pixels)
        return false; // the paint bitmap's pixels could not be taken
    int width = paint->Width();
    int height = paint->Height();
    int span = paint->RowSpan();
    const CGSize device = CGContextConvertSizeToDeviceSpace(context, CGSizeMake(1.0, 1.0));
    if (CocoaIsHighResolution(std::fabs(device.width)))
    {
        const int doubledSpan = CocoaDoubledSpan(width);
        const int bytes = doubledSpan * 2 * height * 4;
        if (!scratch.Resize(bytes + static_cast<int>(kScratchAlignment)))
            return false;
        const uintptr_t raw = reinterpret_cast<uintptr_t>(scratch.Get());
        uint32_t* doubled =
            reinterpret_cast<uint32_t*>((raw + kScratchAlignment - 1) & ~(kScratchAlignment - 1));
        CocoaDoublePixels(pixels, width, height, span, doubled);
        pixels = doubled;
        width *= 2;
        height *= 2;
        span = doubledSpan;
    }

    const size_t rowBytes = static_cast<size_t>(span) * 4;
    CGDataProviderRef provider = CGDataProviderCreateWithData(
        nullptr, pixels, rowBytes * static_cast<size_t>(height), nullptr);
    CGImageRef image =
        CGImageCreate(static_cast<size_t>(width), static_cast<size_t>(height), 8, 32, rowBytes,
                      colorSpace, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little,
                      provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    if (!image)
        return false;
    CGRect destination = CGRectMake(0, 0, Width(), Height());
    if (overlay)
    {
        const CocoaRect r = CocoaOverlayRect(rect, Height());
        destination = CGRectMake(r.x, r.y, r.width, r.height);
    }
    CGContextDrawImage(context, destination, image);
    CGImageRelease(image);
    return true;
}

int IGraphicsMac::ShowAlert(const char* text, const char* caption, int type)
{
    (void)type;
    NSAlert* alert = [[NSAlert alloc] init];
    [alert setMessageText:[NSString stringWithUTF8String:caption ? caption : ""]];
    [alert setInformativeText:[NSString stringWithUTF8String:text ? text : ""]];
    [alert addButtonWithTitle:@"Yes"];
    [alert addButtonWithTitle:@"No"];
    [alert addButtonWithTitle:@"Cancel"];
    const NSInteger pressed = [alert runModal];
    [alert release];
    return static_cast<int>(pressed - NSAlertFirstButtonReturn) + 1;
}

bool IGraphicsMac::ShowPopupMenu(IPopupMenu* menu, const IRECT& rect)
{
    if (!view || !menu)
        return false;
    const NSRect at = ToNSRect(CocoaInclusiveRect(rect, Height()));
    return [ViewOf(view) createIPopupMenu:menu:at] != nullptr;
}

void IGraphicsMac::ShowTextEntry(IControl* control, const IText& style, const IRECT& rect,
                                 const char* text, IParam* param)
{
    if (!view)
        return;
    const NSRect at = ToNSRect(CocoaInclusiveRect(rect, Height()));
    [ViewOf(view) createTextEntry:
                          control:&
                            style:at:[NSString stringWithUTF8String:text ? text : ""]:param];
}

void IGraphicsMac::EndTextEntry()
{
    if (view)
        [ViewOf(view) endUserInput];
}

bool IGraphicsMac::ResourcePath(std::string* out, const char* name)
{
    NSBundle* bundle = [NSBundle bundleWithIdentifier:[NSString stringWithUTF8String:BundleID()]];
    if (!bundle || !name)
        return false;
    std::string base, extension;
    SplitResourceName(name, &base, &extension);
    NSString* path = [bundle pathForResource:[NSString stringWithUTF8String:base.c_str()]
                                      ofType:[NSString stringWithUTF8String:extension.c_str()]];
    if (!path)
        return false;
    *out = [path fileSystemRepresentation];
    return true;
}

RasterIBitmap* IGraphicsMac::LoadPlatformBitmap(int id, const char* fileName)
{
    (void)id;
    std::string base, extension;
    SplitResourceName(fileName, &base, &extension);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string path;
    if (extension != "png" || !ResourcePath(&path, fileName))
        return nullptr;
    return RasterPngBitmap::Open(path.c_str()).release();
}

void* IGraphicsMac::OpenEditorView(void* parentView)
{
    if (view)
        return view;
    IGraphicsCocoa_vSubra_au* created = [[IGraphicsCocoa_vSubra_au alloc] initWithIGraphics:this];
    view = created;
    if (parentView)
        [(NSView*)parentView addSubview:created];
    UpdateTooltips();
    return view;
}

void IGraphicsMac::CloseEditorView()
{
    if (!view)
        return;
    IGraphicsCocoa_vSubra_au* closing = ViewOf(view);
    [closing killTimer];
    [closing removeFromSuperview]; // also forgets the view through ViewDetached
    [closing release];
    view = nullptr;
}

void* IGraphicsMac::Window()
{
    return view ? [ViewOf(view) window] : nullptr;
}

void IGraphicsMac::HideCursor()
{
    CGDisplayHideCursor(CGMainDisplayID());
}

void IGraphicsMac::ShowCursor()
{
    CGDisplayShowCursor(CGMainDisplayID());
}

void IGraphicsMac::UpdateTooltips()
{
    if (!view || !TooltipsEnabled())
        return;
    IGraphicsCocoa_vSubra_au* v = ViewOf(view);
    [v removeAllToolTips];
    for (int i = 0; i < NControls(); ++i)
    {
        IControl* control = GetControl(i);
        const char* tip = control->GetTooltip();
        if (!control->IsHidden() && tip && *tip)
            [v registerToolTip:ToNSRect(CocoaInclusiveRect(control->GetRECT(), Height()))];
    }
}
