#pragma once

// The HTTP library's types as headers name them, without its whole header.
namespace httplib {
class Server;
class SSLServer;
struct Request;
struct Response;
} // namespace httplib
