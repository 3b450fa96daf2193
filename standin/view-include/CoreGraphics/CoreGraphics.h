// SPDX-License-Identifier: MIT
// Declarations only: the drawing calls the macOS view binding makes (see README.md).
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <stddef.h>
#include <stdint.h>

#if !defined(CGFLOAT_DEFINED)
// Skipped when CGFLOAT_DEFINED is already set, so a header that defined CGFloat first keeps its
// type and no second typedef clashes with it.
typedef double CGFloat;
#define CGFLOAT_DEFINED 1
#endif

// Each geometry type is declared as a struct tag and then typedef'd, so both struct CGPoint and
// plain CGPoint name it in C as well as in C++.
struct CGPoint
{
    CGFloat x;
    CGFloat y;
};
typedef struct CGPoint CGPoint;

struct CGSize
{
    CGFloat width;
    CGFloat height;
};
typedef struct CGSize CGSize;

struct CGRect
{
    CGPoint origin;
    CGSize size;
};
typedef struct CGRect CGRect;

// Coefficients of an affine map in the usual Core Graphics order: a point (x, y) goes to (a·x +
// c·y + tx, b·x + d·y + ty).
struct CGAffineTransform
{
    CGFloat a, b, c, d, tx, ty;
};
typedef struct CGAffineTransform CGAffineTransform;

// Static inline, so every file that includes this header gets its own copy without duplicate
// symbols at link time; every field is set one by one, so none is left uninitialised.
static inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
{
    CGRect r;
    r.origin.x = x;
    r.origin.y = y;
    r.size.width = width;
    r.size.height = height;
    return r;
}

static inline CGSize CGSizeMake(CGFloat width, CGFloat height)
{
    CGSize s;
    s.width = width;
    s.height = height;
    return s;
}

// Handles to incomplete types: callers can hold and pass them but never look inside; only the
// functions declared below use them.
typedef struct CGContext* CGContextRef;
typedef struct CGImage* CGImageRef;
typedef struct CGColorSpace* CGColorSpaceRef;
typedef struct CGDataProvider* CGDataProviderRef;
typedef uint32_t CGDirectDisplayID;
typedef uint32_t CGBitmapInfo;
typedef int32_t CGColorRenderingIntent;
typedef int32_t CGError;

enum
{
    // The byte-order value is 2 shifted by 12, that is 0x2000, clear of the alpha value 2, so
    // OR-ing the two gives 0x2002 with both parts readable.
    kCGImageAlphaPremultipliedFirst = 2,
    kCGBitmapByteOrder32Little = (2 << 12)
};
enum
{
    kCGRenderingIntentDefault = 0
};

// Type of the last argument of CGDataProviderCreateWithData, which receives the info, data and
// size given there.
typedef void (*CGDataProviderReleaseDataCallback)(void* info, const void* data, size_t size);

#ifdef __cplusplus
extern "C" {
#endif

CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void);
void CGColorSpaceRelease(CGColorSpaceRef space);
CGDirectDisplayID CGMainDisplayID(void);
CGColorSpaceRef CGDisplayCopyColorSpace(CGDirectDisplayID display);
CGError CGDisplayHideCursor(CGDirectDisplayID display);
CGError CGDisplayShowCursor(CGDirectDisplayID display);

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData);
void CGDataProviderRelease(CGDataProviderRef provider);
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat* decode, bool shouldInterpolate,
                         CGColorRenderingIntent intent);
void CGImageRelease(CGImageRef image);

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, uint32_t bitmapInfo);
void* CGBitmapContextGetData(CGContextRef context);
void CGContextRelease(CGContextRef context);
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);
CGSize CGContextConvertSizeToDeviceSpace(CGContextRef context, CGSize size);
void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);
void CGContextClipToRect(CGContextRef context, CGRect rect);
void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue,
                              CGFloat alpha);
void CGContextFillRect(CGContextRef context, CGRect rect);
void CGContextSetTextPosition(CGContextRef context, CGFloat x, CGFloat y);
void CGContextSetShouldAntialias(CGContextRef context, bool shouldAntialias);
void CGContextSetTextMatrix(CGContextRef context, CGAffineTransform t);
CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle);
extern const CGAffineTransform CGAffineTransformIdentity;

#ifdef __cplusplus
}
#endif
