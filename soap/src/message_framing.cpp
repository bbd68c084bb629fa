#include "zlq_soap/message_framing.h"

#include <cinttypes>
#include <cstdio>
#include <new>

#include "stdsoap2.h"

namespace zlq_soap {
namespace {

const char kPluginId[] = "zlq-message-framing";

struct RuntimeHooks {
  size_t (*recv)(struct soap*, char*, size_t) = nullptr;
  int (*parse)(struct soap*) = nullptr;
  int (*parse_field)(struct soap*, const char*, const char*) = nullptr;
  int (*message_begins)(struct soap*) = nullptr;
  int (*message_read)(struct soap*) = nullptr;
  int (*respond)(struct soap*, int, ULONG64) = nullptr;
  int (*close_socket)(struct soap*, SOAP_SOCKET) = nullptr;
};

struct State {
  State(MessageKind kind, std::uint64_t bound, const RuntimeHooks& hooks)
      : kind(kind), bound(bound), runtime(hooks), reader(kind, bound) {
    std::snprintf(over_bound, sizeof over_bound, "Request over %" PRIu64 " bytes", bound);
  }

  const MessageKind kind;
  const std::uint64_t bound;
  const RuntimeHooks runtime;
  MessageReader reader;
  char over_bound[48];  // the fault text of a request over the bound
};

State* state_of(struct soap* soap) { return static_cast<State*>(soap_lookup_plugin(soap, kPluginId)); }

// The connection's bytes, read as the runtime reads them.
class RuntimeSource final : public ByteSource {
 public:
  RuntimeSource(State& st, struct soap* soap) : st_(st), soap_(soap) {}
  std::size_t receive(char* buf, std::size_t len) override { return st_.runtime.recv(soap_, buf, len); }

 private:
  State& st_;
  struct soap* soap_;
};

// The runtime's error for a message that failed: a request is answered
// with its status and the reason as a client fault.
int failed_message(State& st, struct soap* soap) {
  const MessageReader::Failure f = message_failure(soap);
  soap->keep_alive = 0;
  if (st.kind == MessageKind::reply) return soap_set_receiver_error(soap, f.why, nullptr, SOAP_HTTP_ERROR);
  return soap_set_sender_error(soap, f.why, nullptr, f.status);
}

size_t framed_recv(struct soap* soap, char* buf, size_t len) {
  State* st = state_of(soap);
  RuntimeSource source(*st, soap);
  const std::size_t n = st->reader.read(source, buf, len);
  // Mid-message the runtime reports the end of input with the error it
  // finds set, so a request that fails there is answered with its status.
  if (n == 0 && st->reader.state() == MessageReader::State::failed && st->kind == MessageKind::request)
    failed_message(*st, soap);
  return n;
}

// Header fields the runtime would take for a framing field are not handed
// on: the framing is read from the header's bytes, exactly, and only here.
int parse_field(struct soap* soap, const char* key, const char* value) {
  State* st = state_of(soap);
  if (soap_tag_cmp(key, "Content-Length") == 0 || soap_tag_cmp(key, "Transfer-Encoding") == 0) return SOAP_OK;
  return st->runtime.parse_field(soap, key, value);
}

int parse_header(struct soap* soap) {
  State* st = state_of(soap);
  const int rc = st->runtime.parse(soap);
  MessageReader& reader = st->reader;
  if (reader.state() == MessageReader::State::failed) return failed_message(*st, soap);
  if (rc != SOAP_OK) return rc;
  if (reader.framing().ends_connection) soap->keep_alive = 0;
  return SOAP_OK;
}

// A message begins: the one before it is taken to its end first. When
// that cannot be, the connection ends with no further answer.
int message_begins(struct soap* soap) {
  State* st = state_of(soap);
  RuntimeSource source(*st, soap);
  if (!st->reader.next(source)) {
    soap->keep_alive = 0;
    return soap->error = st->kind == MessageKind::request ? SOAP_STOP : SOAP_EOF;
  }
  return st->runtime.message_begins != nullptr ? st->runtime.message_begins(soap) : SOAP_OK;
}

// A request has been read: its body is read to its end before it is
// served, so one whose framing fails is refused instead.
int request_read(struct soap* soap) {
  State* st = state_of(soap);
  RuntimeSource source(*st, soap);
  if (!st->reader.finish_content(source)) return failed_message(*st, soap);
  return st->runtime.message_read != nullptr ? st->runtime.message_read(soap) : SOAP_OK;
}

// A request that failed is answered with its own status, whatever error
// the runtime has come to since: it takes an end of input inside the
// envelope for a fault of its own.
int respond(struct soap* soap, int status, ULONG64 count) {
  State* st = state_of(soap);
  if (st->reader.state() == MessageReader::State::failed) status = st->reader.failure().status;
  return st->runtime.respond(soap, status, count);
}

// What a connection left unread goes with it: the next connection's
// messages start from their first byte.
int close_socket(struct soap* soap, SOAP_SOCKET socket) {
  State* st = state_of(soap);
  st->reader.reset();
  return st->runtime.close_socket(soap, socket);
}

int copy_state(struct soap*, struct soap_plugin* dst, struct soap_plugin* src) {
  const State* from = static_cast<const State*>(src->data);
  dst->data = new (std::nothrow) State(from->kind, from->bound, from->runtime);
  return dst->data != nullptr ? SOAP_OK : SOAP_EOM;
}

void delete_state(struct soap*, struct soap_plugin* p) {
  delete static_cast<State*>(p->data);
  p->data = nullptr;
}

struct Setup {
  MessageKind kind;
  std::uint64_t bound;
};

int create_state(struct soap* soap, struct soap_plugin* p, void* arg) {
  const Setup* setup = static_cast<const Setup*>(arg);
  RuntimeHooks hooks;
  hooks.recv = soap->frecv;
  hooks.parse = soap->fparse;
  hooks.parse_field = soap->fparsehdr;
  hooks.message_begins = soap->fprepareinitrecv;
  hooks.message_read = soap->fpreparefinalrecv;
  hooks.respond = soap->fresponse;
  hooks.close_socket = soap->fclosesocket;
  State* st = new (std::nothrow) State(setup->kind, setup->bound, hooks);
  if (st == nullptr) return SOAP_EOM;
  p->id = kPluginId;
  p->data = st;
  p->fcopy = copy_state;
  p->fdelete = delete_state;
  return SOAP_OK;
}

const MessageReader* reader_of(struct soap* soap) {
  const State* st = state_of(soap);
  return st != nullptr ? &st->reader : nullptr;
}

}  // namespace

bool frame_messages(struct soap* soap, MessageKind kind, std::uint64_t bound) {
  Setup setup{kind, bound};
  if (soap_register_plugin_arg(soap, create_state, &setup) != SOAP_OK) return false;
  soap->frecv = framed_recv;
  soap->fparse = parse_header;
  soap->fparsehdr = parse_field;
  soap->fprepareinitrecv = message_begins;
  if (kind == MessageKind::request) {
    soap->fpreparefinalrecv = request_read;
    soap->fresponse = respond;
  }
  soap->fclosesocket = close_socket;
  return true;
}

Framing current_framing(struct soap* soap) {
  const MessageReader* reader = reader_of(soap);
  if (reader == nullptr) return Framing{};
  switch (reader->state()) {
    case MessageReader::State::idle:
    case MessageReader::State::header:
      return Framing{};
    default:
      return reader->framing();
  }
}

MessageReader::State message_state(struct soap* soap) {
  const MessageReader* reader = reader_of(soap);
  return reader != nullptr ? reader->state() : MessageReader::State::idle;
}

MessageReader::Failure message_failure(struct soap* soap) {
  const State* st = state_of(soap);
  if (st == nullptr) return MessageReader::Failure{};
  MessageReader::Failure f = st->reader.failure();
  if (f.status == 413 && st->kind == MessageKind::request) f.why = st->over_bound;
  return f;
}

void forget_message_failure(struct soap* soap) {
  State* st = state_of(soap);
  if (st != nullptr) st->reader.forget_failure();
}

int fail_message(struct soap* soap) {
  State* st = state_of(soap);
  return st != nullptr ? failed_message(*st, soap) : soap->error;
}

bool holds_unread_input(struct soap* soap) {
  const MessageReader* reader = reader_of(soap);
  return reader != nullptr && reader->buffered() > 0;
}

}  // namespace zlq_soap
