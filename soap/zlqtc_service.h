// The transcoding service as soapcpp2 reads it: two document/literal
// operations whose SOAP records mirror the interface records of
// zlqtc/zlqtc.h member for member (checked in zlq_soap/soap_records.h).
//gsoap ns1 service name: zlqtc
//gsoap ns1 service style: document
//gsoap ns1 service encoding: literal
//gsoap ns1 service location: http://127.10.10.1:64055
//gsoap ns1 service namespace: http://tempuri.org/ns1.xsd
//gsoap ns1 schema namespace: http://tempuri.org/ns1.xsd
//gsoap ns1 schema form: unqualified

struct ns1__zlqtc_codec_request_leg {
  unsigned int codec_id;
  unsigned int ms;
  unsigned int host_ip;
  unsigned int host_netmask;
  unsigned int host_udp_port;
};

struct ns1__zlqtc_codec_request {
  void* usr_priv;  // never on the wire
  ULONG64 tag;
  unsigned char rtcp_enable;
  struct ns1__zlqtc_codec_request_leg a;
  struct ns1__zlqtc_codec_request_leg b;
};

struct ns1__zlqtc_codec_reply_leg {
  unsigned int codec_ip;
  unsigned int codec_netmask;
  unsigned int codec_udp_port;
  unsigned int host_ip;
  unsigned int host_netmask;
  unsigned int host_udp_port;
  unsigned int iana_code;
};

struct ns1__zlqtc_codec_reply {
  unsigned int codec_module_session_idx;
  unsigned int codec_rtp_session_idx;
  struct ns1__zlqtc_codec_reply_leg a;
  struct ns1__zlqtc_codec_reply_leg b;
  void* tx_fd;  // never on the wire
  unsigned int tx_iana;
  void* rx_fd;  // never on the wire
  unsigned int rx_iana;
  int result;
};

int ns1__zlqtc_create_transcoding_session(struct ns1__zlqtc_codec_request* codec_req,
                                          struct ns1__zlqtc_codec_reply* codec_reply);

int ns1__zlqtc_free_transcoding_session(struct ns1__zlqtc_codec_reply* codec_reply, int* result);
