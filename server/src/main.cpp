// zlqtc_server: the transcoding server.
#include "server_main.h"

int main(int argc, char** argv) { return zlqsrv::ServerMain(argc, argv); }
