// Reading a reply no further than its end: the HTTP header (interim 100
// replies and blank lines ahead of it included) up to the blank line of
// the one the runtime takes as final, then at most Content-Length bytes. A
// reply whose XML stops early meets end of input at once instead of
// waiting for bytes that will never come, and nothing of whatever follows
// it on the connection is taken. A Content-Length that is not one plain
// length fails the reply while its header is read.
#ifndef ZLQTC_NODE_REPLY_BOUNDS_H
#define ZLQTC_NODE_REPLY_BOUNDS_H

struct soap;

namespace zlqtc_node {

// Puts the bounded receive and the header checks in front of the context's own.
void bound_replies(struct soap* soap);
// Called before each reply is read.
void reply_begins();
// After a failed start of a reply: when its header was refused here, the
// context's fault says why.
void explain_refused_header(struct soap* soap);
// After the envelope: true when only white space is left before the
// reply's Content-Length end (or when the reply has no known end).
bool reply_rest_is_blank(struct soap* soap);

}  // namespace zlqtc_node

#endif
