"""A SOAP client no one here wrote: python3-zeep reads the service's
generated WSDL and creates and frees one session on the running server.
Usage: zeep_client.py WSDL"""
import sys

import zeep

client = zeep.Client(sys.argv[1])
leg = {"codec-id": 10, "ms": 20, "host-ip": 0, "host-netmask": 0, "host-udp-port": 48000}
legb = dict(leg, **{"codec-id": 20, "host-udp-port": 48002})
reply = client.service.zlqtc_create_transcoding_session(**{"codec-req": {"tag": 0, "rtcp-enable": 0, "a": leg, "b": legb}})
print("created 0x%08x result %d" % (reply["codec-rtp-session-idx"], reply["result"]))
if reply["result"] != 0:
    sys.exit(1)
result = client.service.zlqtc_free_transcoding_session(**{"codec-reply": {"codec-rtp-session-idx": reply["codec-rtp-session-idx"]}})
print("freed %d" % result)
sys.exit(0 if result == 0 else 1)
