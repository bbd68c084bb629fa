// The two operations: a SOAP request becomes a call of the transcoding
// library, and its outcome the response. A failure is an ordinary response
// with the reason in result, never a fault.
#include <pthread.h>

#include "connection.h"
#include "log.h"
#include "zlq_soap/soap_records.h"
#include "zlqtc/zlqtc_session.h"

namespace {

// Answers the two SOAP operations by converting the records, calling the transcoding library and
// putting its outcome into the response. The two are tied together by Connection::sessions: a
// successful create adds the session's index, and free accepts an index that is found there and
// removes it afterwards. Both return SOAP_OK on failure too, so the client has to read result. A
// context without a connection can still create a session, tagged with the calling thread's
// identity, but cannot free one here.
std::uint64_t OwnerTag(zlqsrv::Connection* connection) {
  return connection != nullptr ? connection->tag : static_cast<std::uint64_t>(pthread_self());
}

// A connection frees only what it created: otherwise any client could end
// another client's calls by guessing identities.
bool HoldsSession(zlqsrv::Connection* connection, std::uint32_t id) {
  return connection != nullptr && connection->sessions.count(id) > 0;
}

void ForgetSession(zlqsrv::Connection* connection, std::uint32_t id) {
  if (connection == nullptr) return;
  const auto found = connection->sessions.find(id);
  // sessions is a multiset: erasing through the iterator removes one entry, while erasing by id
  // would remove every equal one.
  if (found != connection->sessions.end()) connection->sessions.erase(found);
}

}  // namespace

extern "C" int ns1__zlqtc_create_transcoding_session(struct soap* soap,
                                                     struct ns1__zlqtc_codec_request* codec_req,
                                                     struct ns1__zlqtc_codec_reply* codec_reply) {
  soap->error = SOAP_OK;
  ZLQSRV_LOG(ZLQTC_LOGLEVEL_DEBUG, "Calling %s\n", "ns1__zlqtc_create_transcoding_session");
  zlqtc_codec_reply_t reply;
  zlq_soap::from_soap(*codec_reply, &reply);
  if (codec_req == nullptr) {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "zlq_create_transcoding_session: request without codec-req\n");
    reply.result = ZLTC_ERROR_INVALID_CODEC_REQ;
    // The early return must write the reply back itself, or the client would not get the error
    // code.
    zlq_soap::to_soap(reply, codec_reply);
    return SOAP_OK;
  }
  zlqtc_codec_request_t request;
  zlq_soap::from_soap(*codec_req, &request);
  zlqsrv::Connection* connection = zlqsrv::ConnectionOf(soap);
  // Set after from_soap, so the session carries the server's own tag whatever the conversion left
  // in the field.
  request.tag = OwnerTag(connection);
  request.usr_priv = nullptr;
  if (zlqtc_create_transcoding_session(&request, &reply, 0) != 0) {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "zlq_create_transcoding_session failed Result=%i\n", reply.result);
  } else if (connection != nullptr) {
    // Recorded only after success, when the index is valid. The entry lets this connection free
    // the session later, and lets EndSessions find it if the client never does.
    connection->sessions.insert(reply.codec_rtp_session_idx);
  }
  ZLQSRV_LOG(ZLQTC_LOGLEVEL_DEBUG, "zlq_create_transcoding_session session 0x%08X\n",
             reply.codec_rtp_session_idx);
  zlq_soap::to_soap(reply, codec_reply);
  return SOAP_OK;
}

extern "C" int ns1__zlqtc_free_transcoding_session(struct soap* soap,
                                                   struct ns1__zlqtc_codec_reply* codec_reply, int* result) {
  // Without a result there is nowhere to report an outcome, so nothing is freed.
  if (result == nullptr) return soap->error = SOAP_OK;
  *result = 0;
  if (codec_reply == nullptr) {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "zlq_free_transcoding_session: request without codec-reply\n");
    *result = ZLTC_ERROR;
    return soap->error = SOAP_OK;
  }
  const std::uint32_t id = codec_reply->codec_rtp_session_idx;
  ZLQSRV_LOG(ZLQTC_LOGLEVEL_DEBUG, "Calling %s id=0x%08X \n", "ns1__zlqtc_free_transcoding_session", id);
  zlqsrv::Connection* connection = zlqsrv::ConnectionOf(soap);
  // Comes before the library call, so a refused id never reaches it. An id already freed through
  // this connection is refused the same way, because its entry is gone.
  if (!HoldsSession(connection, id)) {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR,
               "zlq_free_transcoding_session refused: session 0x%08X is not this connection's\n", id);
    *result = ZLTC_ERROR;
    return soap->error = SOAP_OK;
  }
  zlqtc_codec_reply_t reply;
  zlq_soap::from_soap(*codec_reply, &reply);
  const int freed = zlqtc_free_transcoding_session(&reply);
  ForgetSession(connection, id);  // gone either way: the library forgets what it could not close
  if (freed != 0) {
    ZLQSRV_LOG(ZLQTC_LOGLEVEL_ERROR, "zlq_free_transcoding_session failed\n");
    *result = freed;
  }
  return soap->error = SOAP_OK;
}
