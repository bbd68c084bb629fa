#include "zlq_soap/message_framing.h"

#include <sys/socket.h>

#include <algorithm>
#include <new>

#include "stdsoap2.h"
#include "zlq_soap/chunked_body.h"
#include "zlq_soap/header_end.h"

namespace zlq_soap {
namespace {

const char kPluginId[] = "zlq-message-framing";

struct RuntimeHooks {
  size_t (*recv)(struct soap*, char*, size_t) = nullptr;
  int (*parse)(struct soap*) = nullptr;
  int (*parse_field)(struct soap*, const char*, const char*) = nullptr;
  int (*message_begins)(struct soap*) = nullptr;
  int (*close_socket)(struct soap*, SOAP_SOCKET) = nullptr;
};

// One message's reading state; a context reads one message at a time.
struct Message {
  bool in_body = false;       // its header is parsed
  HeaderEnd header_end;       // of the header being received
  bool header_ended = false;  // the last read ended a header
  BodyFields fields;          // of the header being parsed
  Framing framing;
  std::uint64_t body_left = 0;  // with BodyEnd::length
  ChunkedBody chunks;           // with BodyEnd::chunked
};

struct State {
  MessageKind kind;
  RuntimeHooks runtime;
  Message message;
};

State* state_of(struct soap* soap) { return static_cast<State*>(soap_lookup_plugin(soap, kPluginId)); }

size_t peek(State& st, struct soap* soap, char* buf, size_t len) {
  const int flags = soap->socket_flags;
  soap->socket_flags = flags | MSG_PEEK;
  const size_t seen = st.runtime.recv(soap, buf, len);
  soap->socket_flags = flags;
  return seen;
}

// Takes exactly n bytes that a peek has shown; false if they are gone.
bool take(State& st, struct soap* soap, char* buf, size_t n) {
  while (n > 0) {
    const size_t got = st.runtime.recv(soap, buf, n);
    if (got == 0) return false;
    n -= got;
  }
  return true;
}

size_t recv_header(State& st, struct soap* soap, char* buf, size_t len) {
  Message& m = st.message;
  if (m.header_ended) {
    // The runtime parsed every field of that header (an interim reply's):
    // a new one begins.
    m.header_ended = false;
    m.fields = BodyFields{};
  }
  const size_t seen = peek(st, soap, buf, len);
  if (seen == 0) return 0;
  bool ended = false;
  HeaderEnd ahead = m.header_end;  // the peeked bytes are not taken yet
  const size_t got = st.runtime.recv(soap, buf, ahead.scan(buf, seen, &ended));
  m.header_end.scan(buf, got, &ended);
  m.header_ended = ended;
  return got;
}

size_t recv_chunked(State& st, struct soap* soap, char* buf, size_t len) {
  ChunkedBody& chunks = st.message.chunks;
  for (;;) {
    if (chunks.in_data()) {
      const size_t got =
          st.runtime.recv(soap, buf, static_cast<size_t>(std::min<std::uint64_t>(len, chunks.data_left())));
      if (got == 0) chunks.fail();
      chunks.took(got);
      return got;
    }
    if (chunks.done() || chunks.failed()) return 0;
    const size_t seen = peek(st, soap, buf, len);
    const size_t framing = chunks.scan(buf, seen);
    if (seen == 0 || !take(st, soap, buf, framing)) chunks.fail();
  }
}

size_t recv_body(State& st, struct soap* soap, char* buf, size_t len) {
  Message& m = st.message;
  switch (m.framing.end) {
    case BodyEnd::length: {
      if (m.body_left == 0) return 0;
      const size_t got =
          st.runtime.recv(soap, buf, static_cast<size_t>(std::min<std::uint64_t>(len, m.body_left)));
      m.body_left = got == 0 ? 0 : m.body_left - got;
      return got;
    }
    case BodyEnd::chunked:
      return recv_chunked(st, soap, buf, len);
    case BodyEnd::close:
      return st.runtime.recv(soap, buf, len);
    case BodyEnd::none:
    case BodyEnd::refused:
      break;
  }
  return 0;
}

size_t framed_recv(struct soap* soap, char* buf, size_t len) {
  State* st = state_of(soap);
  return st->message.in_body ? recv_body(*st, soap, buf, len) : recv_header(*st, soap, buf, len);
}

// What the last message left unread of its body is skipped, so that the
// next message starts where it begins. It is read through the context's
// whole receive chain, so whatever counts a message's bytes counts these.
void skip_rest_of_body(State& st, struct soap* soap) {
  const Message& m = st.message;
  if (!m.in_body || (m.framing.end != BodyEnd::length && m.framing.end != BodyEnd::chunked)) return;
  char scratch[4096];
  while (soap->frecv(soap, scratch, sizeof scratch) > 0) {
  }
}

int message_begins(struct soap* soap) {
  State* st = state_of(soap);
  skip_rest_of_body(*st, soap);
  st->message = Message{};
  return st->runtime.message_begins != nullptr ? st->runtime.message_begins(soap) : SOAP_OK;
}

// What a message left unread goes with its connection: a message on the
// next connection starts from its first byte.
int close_socket(struct soap* soap, SOAP_SOCKET socket) {
  State* st = state_of(soap);
  st->message = Message{};
  return st->runtime.close_socket(soap, socket);
}

int parse_field(struct soap* soap, const char* key, const char* value) {
  State* st = state_of(soap);
  if (soap_tag_cmp(key, "Content-Length") == 0) {
    st->message.fields.add_content_length(value);
    return SOAP_OK;
  }
  if (soap_tag_cmp(key, "Transfer-Encoding") == 0) {
    st->message.fields.add_transfer_encoding(value);
    return SOAP_OK;
  }
  return st->runtime.parse_field(soap, key, value);
}

StartLine start_line(const State& st, const struct soap* soap) {
  StartLine start;
  if (st.kind == MessageKind::reply) {
    start.status = soap->status;
  } else {
    start.post = soap->status == SOAP_POST || soap->status == SOAP_POST_FILE;
  }
  return start;
}

int parse_header(struct soap* soap) {
  State* st = state_of(soap);
  const int rc = st->runtime.parse(soap);
  Message& m = st->message;
  m.in_body = true;
  m.framing = decide_framing(st->kind, start_line(*st, soap), m.fields);
  m.body_left = m.framing.length;  // header reads stopped at its blank line
  if (rc != SOAP_OK) return rc;
  if (m.framing.end == BodyEnd::refused)
    return st->kind == MessageKind::request ? m.framing.refusal : SOAP_HTTP_ERROR;
  if (m.framing.ends_connection) soap->keep_alive = 0;
  return SOAP_OK;
}

int copy_state(struct soap*, struct soap_plugin* dst, struct soap_plugin* src) {
  const State* from = static_cast<const State*>(src->data);
  dst->data = new (std::nothrow) State{from->kind, from->runtime, Message{}};
  return dst->data != nullptr ? SOAP_OK : SOAP_EOM;
}

void delete_state(struct soap*, struct soap_plugin* p) {
  delete static_cast<State*>(p->data);
  p->data = nullptr;
}

int create_state(struct soap* soap, struct soap_plugin* p, void* arg) {
  State* st = new (std::nothrow) State{*static_cast<const MessageKind*>(arg), RuntimeHooks{}, Message{}};
  if (st == nullptr) return SOAP_EOM;
  st->runtime.recv = soap->frecv;
  st->runtime.parse = soap->fparse;
  st->runtime.parse_field = soap->fparsehdr;
  st->runtime.message_begins = soap->fprepareinitrecv;
  st->runtime.close_socket = soap->fclosesocket;
  p->id = kPluginId;
  p->data = st;
  p->fcopy = copy_state;
  p->fdelete = delete_state;
  return SOAP_OK;
}

}  // namespace

bool frame_messages(struct soap* soap, MessageKind kind) {
  if (soap_register_plugin_arg(soap, create_state, &kind) != SOAP_OK) return false;
  soap->frecv = framed_recv;
  soap->fparse = parse_header;
  soap->fparsehdr = parse_field;
  soap->fprepareinitrecv = message_begins;
  soap->fclosesocket = close_socket;
  return true;
}

Framing current_framing(struct soap* soap) {
  const State* st = state_of(soap);
  return st != nullptr && st->message.in_body ? st->message.framing : Framing{};
}

}  // namespace zlq_soap
