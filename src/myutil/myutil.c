/* The twelve my_ entries: thin forwards to the C library. */
#define _POSIX_C_SOURCE 200809L
#include "myutil.h"

#include <stdlib.h>
#include <string.h>

int my_vsprintf(char *buffer, const char *format, va_list args)
{
    return vsprintf(buffer, format, args);
}

int my_fprintf(FILE *file, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int written = vfprintf(file, format, args);
    va_end(args);
    return written;
}

int my_snprintf(char *buffer, size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int written = vsnprintf(buffer, size, format, args);
    va_end(args);
    return written;
}

FILE *my_fopen(const char *name, const char *mode) { return fopen(name, mode); }
long my_ftell(FILE *file) { return ftell(file); }
size_t my_fread(void *data, size_t size, size_t count, FILE *file) { return fread(data, size, count, file); }
size_t my_fwrite(const void *data, size_t size, size_t count, FILE *file) { return fwrite(data, size, count, file); }
int my_fseek(FILE *file, long offset, int origin) { return fseek(file, offset, origin); }
int my_fclose(FILE *file) { return fclose(file); }

/* Conversions run on several threads at once, each splitting its own hook command line:
   the scan position is kept per thread so that two splits never interleave. */
char *my_strtok(char *text, const char *delimiters)
{
    static _Thread_local char *position;
    return strtok_r(text, delimiters, &position);
}

long my_strtol(const char *text, char **end, int base) { return strtol(text, end, base); }
double my_strtod(const char *text, char **end) { return strtod(text, end); }
