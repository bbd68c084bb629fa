/* Export mark of the packet API: a declaration that carries OCTVC1_API is
 * part of the binary interface of the library the packet API is built into
 * (libzlq-tc); everything else stays hidden. C and C++. */
#ifndef OCTVC1_API_H
#define OCTVC1_API_H

#if defined(__GNUC__)
#define OCTVC1_API __attribute__((visibility("default")))
#else
#define OCTVC1_API
#endif

#endif /* OCTVC1_API_H */
