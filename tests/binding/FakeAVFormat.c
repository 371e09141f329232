/* Stands in for libavformat but exports only its first entry, so binding stops at the
   second one. */
void *avformat_alloc_context(void) { return 0; }
