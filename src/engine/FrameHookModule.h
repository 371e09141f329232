/* The interface between the engine and a video-hook module: a shared object that
   exports "Process" and, optionally, "Configure" and "Release" with these signatures.
   The engine loads a module with the vhook option; the option's words (the module file
   first) reach "Configure", which may keep pointers to them until "Release". */
#ifndef QUILLON_FRAME_HOOK_MODULE_H
#define QUILLON_FRAME_HOOK_MODULE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A picture in the decoder's pixel format: up to four planes with their line sizes. */
typedef struct HookPicture {
    uint8_t *data[4];
    int linesize[4];
} HookPicture;

/* Stores the module's context in *context; ArgVector holds ArgCount words and a null
   entry, LastIndex is the index of the vector's last slot. 0 = accepted. */
typedef int (*FrameHookConfigureFunction)(void **Context, int ArgCount, char *ArgVector[], int LastIndex);
/* Called for every picture while hooking is on; PixelFormat is an AVPixelFormat value,
   Pts the picture's time in microseconds. The module changes the picture in place. */
typedef void (*FrameHookProcessFunction)(void *Context, HookPicture *Picture, int PixelFormat, int Width,
                                         int Height, int64_t Pts);
typedef void (*FrameHookReleaseFunction)(void *Context);

#ifdef __cplusplus
}
#endif

#endif
