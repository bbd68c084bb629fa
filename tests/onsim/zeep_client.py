"""A SOAP client no one here wrote: python3-zeep reads the service's
generated WSDL and creates and frees one session on the running server.
Usage: zeep_client.py WSDL"""
import sys

import zeep

client = zeep.Client(sys.argv[1])
leg_a = {"codec-id": 10, "ms": 20, "host-ip": 0, "host-netmask": 0, "host-udp-port": 48000}
leg_b = {"codec-id": 20, "ms": 20, "host-ip": 0, "host-netmask": 0, "host-udp-port": 48002}
request = {"tag": 0, "rtcp-enable": 0, "a": leg_a, "b": leg_b}
reply = client.service["zlqtc-create-transcoding-session"](**{"codec-req": request})
print("created 0x%08x result %d" % (reply["codec-rtp-session-idx"], reply["result"]))
if reply["result"] != 0:
    sys.exit(1)
freed = client.service["zlqtc-free-transcoding-session"](**{"codec-reply": reply})
result = freed if isinstance(freed, int) else freed["result"]
print("freed %d" % result)
sys.exit(0 if result == 0 else 1)
