/* libmyutil: C-runtime entries with the C standard behaviour, loaded at run time so that
   file handles and formatted output are shared through one runtime. */
#ifndef QUILLON_MYUTIL_H
#define QUILLON_MYUTIL_H

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

int my_vsprintf(char *buffer, const char *format, va_list args);
int my_fprintf(FILE *file, const char *format, ...);
int my_snprintf(char *buffer, size_t size, const char *format, ...);
FILE *my_fopen(const char *name, const char *mode);
long my_ftell(FILE *file);
size_t my_fread(void *data, size_t size, size_t count, FILE *file);
size_t my_fwrite(const void *data, size_t size, size_t count, FILE *file);
int my_fseek(FILE *file, long offset, int origin);
int my_fclose(FILE *file);
char *my_strtok(char *text, const char *delimiters);
long my_strtol(const char *text, char **end, int base);
double my_strtod(const char *text, char **end);

#ifdef __cplusplus
}
#endif

#endif
