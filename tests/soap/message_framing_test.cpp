// The framing as the runtime carries it: a context's copy (as a server
// makes one per connection) frames its own connection with the same kind
// and bound, in a reader of its own.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "zlq_soap/message_framing.h"
#include "zlq_soap/soap_records.h"

namespace {

using State = zlq_soap::MessageReader::State;

// Whatever the runtime reads of `input` on the context, through its end.
void ReadMessageOn(struct soap* soap, const std::string& input) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  ASSERT_EQ(send(fds[1], input.data(), input.size(), MSG_NOSIGNAL), static_cast<ssize_t>(input.size()));
  shutdown(fds[1], SHUT_WR);
  soap->socket = fds[0];
  soap_begin_recv(soap);
  soap->socket = SOAP_INVALID_SOCKET;
  close(fds[0]);
  close(fds[1]);
}

TEST(MessageFraming, ACopyFramesItsOwnConnectionWithTheSameBound) {
  struct soap* original = soap_new();
  ASSERT_NE(original, nullptr);
  soap_set_namespaces(original, zlq_soap_namespaces());
  ASSERT_TRUE(zlq_soap::frame_messages(original, zlq_soap::MessageKind::request, 100));
  struct soap* copy = soap_copy(original);
  ASSERT_NE(copy, nullptr);

  ReadMessageOn(copy, "POST / HTTP/1.1\r\nX-Long: " + std::string(200, 'a') + "\r\n\r\n");
  EXPECT_EQ(zlq_soap::message_state(copy), State::failed);
  const zlq_soap::MessageReader::Failure failure = zlq_soap::message_failure(copy);
  EXPECT_EQ(failure.status, 413);
  EXPECT_STREQ(failure.why, "Request over 100 bytes");
  ASSERT_NE(copy->fault, nullptr);
  EXPECT_STREQ(copy->fault->faultstring, "Request over 100 bytes") << "what the copy answers";
  EXPECT_EQ(zlq_soap::message_state(original), State::idle) << "the original's reader is its own";
  EXPECT_EQ(zlq_soap::message_failure(original).status, 0);

  // The original still reads, as a request context under its own bound.
  ReadMessageOn(original, "GET / HTTP/1.1\r\n\r\n");
  EXPECT_EQ(zlq_soap::message_state(original), State::complete);
  EXPECT_EQ(zlq_soap::message_state(copy), State::failed);

  for (struct soap* soap : {copy, original}) {
    soap_end(soap);  // the fault the copy's failure made
    soap_free(soap);
  }
}

}  // namespace
