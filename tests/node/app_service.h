// The schema of an application with a SOAP service of its own, for the
// test that it links beside libzlqtc_node.
//gsoap app service name: app
//gsoap app service namespace: urn:the-application
//gsoap app schema namespace: urn:the-application
int app__ping(int x, int* y);
