// SPDX-License-Identifier: MIT
// Declarations only: the text calls the macOS raster platform makes (see README.md).
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>

// Opaque const handles, used only through the functions below; CFAttributedStringRef is declared
// here alongside them.
typedef const struct __CTFont* CTFontRef;
typedef const struct __CTLine* CTLineRef;
typedef const struct __CFAttributedString* CFAttributedStringRef;
typedef uint32_t CTFontSymbolicTraits;

enum
{
    // Traits are single bits so they combine: asking CTFontCreateCopyWithSymbolicTraits for bold
    // italic passes 3 as both value and mask, while a mask of 2 changes boldness and keeps italic
    // as it was.
    kCTFontItalicTrait = (1 << 0),
    kCTFontBoldTrait = (1 << 1)
};

#ifdef __cplusplus
extern "C" {
#endif

extern const CFStringRef kCTFontAttributeName;
extern const CFStringRef kCTForegroundColorFromContextAttributeName;

// A null matrix means the identity transform.
CTFontRef CTFontCreateWithName(CFStringRef name, CGFloat size, const CGAffineTransform* matrix);
CTFontRef CTFontCreateCopyWithSymbolicTraits(CTFontRef font, CGFloat size,
                                             const CGAffineTransform* matrix,
                                             CTFontSymbolicTraits symTraitValue,
                                             CTFontSymbolicTraits symTraitMask);
CGFloat CTFontGetAscent(CTFontRef font);
CGFloat CTFontGetDescent(CTFontRef font);
CGFloat CTFontGetLeading(CTFontRef font);
CTLineRef CTLineCreateWithAttributedString(CFAttributedStringRef string);
void CTLineDraw(CTLineRef line, CGContextRef context);
// Returns the line's typographic width; each non-null pointer also receives the matching vertical
// metric.
double CTLineGetTypographicBounds(CTLineRef line, CGFloat* ascent, CGFloat* descent,
                                  CGFloat* leading);
CFAttributedStringRef CFAttributedStringCreate(CFAllocatorRef alloc, CFStringRef str,
                                               CFDictionaryRef attributes);

#ifdef __cplusplus
}
#endif
