// The service's SOAP records beside the interface records they mirror.
// Both ends copy whole records between the two forms, so each SOAP record
// must keep the member order, widths and signedness of its interface twin;
// the checks below fail the build the day either side changes.
#ifndef ZLQ_SOAP_SOAP_RECORDS_H
#define ZLQ_SOAP_SOAP_RECORDS_H

#include <cstddef>
#include <cstring>
#include <type_traits>

// The generated code and the runtime are C (Debian's libgsoap.a is the
// runtime that a shared library can carry). From C++, make contexts with
// soap_new*() only: a `struct soap` object would need the C++ runtime.
#include "stdsoap2.h"
extern "C" {
#include "soapH.h"
}
#include "zlqtc/zlqtc.h"

// The namespace table generated with the schema; give it to every context
// (soap_set_namespaces) rather than relying on the global name.
struct Namespace* zlq_soap_namespaces();

namespace zlq_soap {

#define ZLQ_SOAP_SAME_MEMBER(W, I, m)                                                     \
  static_assert(offsetof(W, m) == offsetof(I, m) && sizeof(W::m) == sizeof(I::m) &&       \
                    std::is_signed_v<decltype(W::m)> == std::is_signed_v<decltype(I::m)>, \
                "SOAP record " #W " no longer mirrors " #I " at member " #m)
#define ZLQ_SOAP_SAME_SIZE(W, I)                                                                           \
  static_assert(sizeof(W) == sizeof(I) && std::is_standard_layout_v<W> && std::is_trivially_copyable_v<W>, \
                "SOAP record " #W " no longer mirrors " #I)

ZLQ_SOAP_SAME_SIZE(ns1__zlqtc_codec_request_leg, zlqtc_codec_request_leg_t);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_request_leg, zlqtc_codec_request_leg_t, codec_id);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_request_leg, zlqtc_codec_request_leg_t, ms);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_request_leg, zlqtc_codec_request_leg_t, host_ip);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_request_leg, zlqtc_codec_request_leg_t, host_netmask);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_request_leg, zlqtc_codec_request_leg_t, host_udp_port);

ZLQ_SOAP_SAME_SIZE(ns1__zlqtc_codec_request, zlqtc_codec_request_t);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_request, zlqtc_codec_request_t, usr_priv);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_request, zlqtc_codec_request_t, tag);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_request, zlqtc_codec_request_t, rtcp_enable);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_request, zlqtc_codec_request_t, a);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_request, zlqtc_codec_request_t, b);

ZLQ_SOAP_SAME_SIZE(ns1__zlqtc_codec_reply_leg, zlqtc_codec_reply_leg_t);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_reply_leg, zlqtc_codec_reply_leg_t, codec_ip);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_reply_leg, zlqtc_codec_reply_leg_t, codec_netmask);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_reply_leg, zlqtc_codec_reply_leg_t, codec_udp_port);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_reply_leg, zlqtc_codec_reply_leg_t, host_ip);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_reply_leg, zlqtc_codec_reply_leg_t, host_netmask);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_reply_leg, zlqtc_codec_reply_leg_t, host_udp_port);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_reply_leg, zlqtc_codec_reply_leg_t, iana_code);

ZLQ_SOAP_SAME_SIZE(ns1__zlqtc_codec_reply, zlqtc_codec_reply_t);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_reply, zlqtc_codec_reply_t, codec_module_session_idx);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_reply, zlqtc_codec_reply_t, codec_rtp_session_idx);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_reply, zlqtc_codec_reply_t, a);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_reply, zlqtc_codec_reply_t, b);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_reply, zlqtc_codec_reply_t, tx_fd);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_reply, zlqtc_codec_reply_t, tx_iana);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_reply, zlqtc_codec_reply_t, rx_fd);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_reply, zlqtc_codec_reply_t, rx_iana);
ZLQ_SOAP_SAME_MEMBER(ns1__zlqtc_codec_reply, zlqtc_codec_reply_t, result);

#undef ZLQ_SOAP_SAME_MEMBER
#undef ZLQ_SOAP_SAME_SIZE

// Whole-record copies between the two forms (layouts proven equal above).
inline void to_soap(const zlqtc_codec_request_t& in, ns1__zlqtc_codec_request* out) {
  std::memcpy(static_cast<void*>(out), &in, sizeof in);
}
inline void from_soap(const ns1__zlqtc_codec_request& in, zlqtc_codec_request_t* out) {
  std::memcpy(out, static_cast<const void*>(&in), sizeof in);
}
inline void to_soap(const zlqtc_codec_reply_t& in, ns1__zlqtc_codec_reply* out) {
  std::memcpy(static_cast<void*>(out), &in, sizeof in);
}
inline void from_soap(const ns1__zlqtc_codec_reply& in, zlqtc_codec_reply_t* out) {
  std::memcpy(out, static_cast<const void*>(&in), sizeof in);
}

}  // namespace zlq_soap

#endif  // ZLQ_SOAP_SOAP_RECORDS_H
