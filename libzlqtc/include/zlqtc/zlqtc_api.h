/* Export mark of the transcoding libraries: a declaration that carries
 * ZLQTC_API is part of the library's binary interface; everything else in
 * libzlq-tc (and libzlqtc_node, for the names it shares) stays hidden.
 * C and C++. */
#ifndef ZLQTC_API_H
#define ZLQTC_API_H

#if defined(__GNUC__)
#define ZLQTC_API __attribute__((visibility("default")))
#else
#define ZLQTC_API
#endif

#endif /* ZLQTC_API_H */
