/*
 * Sends one HTTP request and reports the outcome as an HttpResult, where status 0 with an error
 * text stands for a missing or refused answer. Natively, HttpPost and HttpGet hand Call a small
 * function that does the sending, and Call does the shared work of splitting the address, setting
 * time-outs and translating errors. In the browser both async calls go through Fetch, which
 * answers through a callback.
 */
#include "engine/sdk/http_client.h"

#ifdef __EMSCRIPTEN__
#include "engine/platform/browser_fetch.h"
#else
#include <httplib.h>
#endif

namespace tt {

#ifdef __EMSCRIPTEN__

namespace {
void Fetch(const char* method, const ServiceEndpoint& ep, std::string body, const std::string& contentType, HttpCall call,
           std::function<void(HttpResult)> done) {
  // A refused address calls done before Fetch returns, so callers must be ready for the callback
  // to run inside their own call.
  if (!ServiceSettings::IsHttpUrl(ep.url)) {
    done({0, {}, "not an http or https address"});
    return;
  }
  BrowserFetchRequest request;
  request.method = method;
  request.url = ep.url;
  request.headers.assign(ep.headers.begin(), ep.headers.end());
  if (!contentType.empty()) request.headers.emplace_back("Content-Type", contentType);
  request.body = std::move(body);
  // The browser request has one time limit, so the two are added: 5 + 10 = 15 s by default.
  request.timeoutSeconds = call.connectTimeout + call.readTimeout;
  request.maxBody = call.maxBody;
  BrowserFetch(std::move(request), [done = std::move(done)](BrowserFetchResult r) {
    done({r.status, std::move(r.body), std::move(r.error)});
  });
}
}  // namespace

// The page has no thread that could wait for an answer: its callers use the calls below.
HttpResult HttpPost(const ServiceEndpoint&, const std::string&, const std::string&, HttpCall) {
  return {0, {}, "a waiting request cannot be made in the browser"};
}
HttpResult HttpGet(const ServiceEndpoint&, HttpCall) { return {0, {}, "a waiting request cannot be made in the browser"}; }

void HttpPostAsync(const ServiceEndpoint& to, std::string body, const std::string& contentType, std::function<void(HttpResult)> done,
                   HttpCall call) {
  Fetch("POST", to, std::move(body), contentType, call, std::move(done));
}
void HttpGetAsync(const ServiceEndpoint& from, std::function<void(HttpResult)> done, HttpCall call) {
  Fetch("GET", from, {}, {}, call, std::move(done));
}

#else

namespace {

struct SplitUrl {
  std::string origin;  // scheme://host[:port]
  std::string target;  // /path?query
};

bool Split(const std::string& url, SplitUrl& out) {
  if (!ServiceSettings::IsHttpUrl(url)) return false;
  auto hostStart = url.find("://") + 3;
  auto pathStart = url.find_first_of("/?", hostStart);
  out.origin = url.substr(0, pathStart);
  out.target = pathStart == std::string::npos ? "/" : url.substr(pathStart);
  if (out.target[0] == '?') out.target = "/" + out.target;
  return true;
}

template <class F>
HttpResult Call(const ServiceEndpoint& ep, const HttpCall& call, F&& send) {
  HttpResult r;
  SplitUrl u;
  if (!Split(ep.url, u)) {
    r.error = "not an http or https address";
    return r;
  }
  httplib::Client client(u.origin);
  client.set_connection_timeout(std::chrono::microseconds(int64_t(call.connectTimeout * 1e6)));
  client.set_read_timeout(std::chrono::microseconds(int64_t(call.readTimeout * 1e6)));
  client.set_write_timeout(std::chrono::microseconds(int64_t(call.readTimeout * 1e6)));
  // A redirect comes back as its own 3xx status, which ok() counts as a failure.
  client.set_follow_location(false);
  httplib::Headers headers(ep.headers.begin(), ep.headers.end());
  bool tooLarge = false;
  auto res = send(client, u.target, headers, r.body, tooLarge);
  // Checked before res, because stopping a download midway also makes res an error, and its text
  // would hide the real reason. Status stays 0 and the partial body is thrown away.
  if (tooLarge) {
    r.error = "answer larger than " + std::to_string(call.maxBody) + " bytes";
    r.body.clear();
    return r;
  }
  if (!res) {
    r.error = httplib::to_string(res.error());
    return r;
  }
  r.status = res->status;
  // HttpGet has already collected the body in r.body through its receiver; HttpPost leaves it in
  // the response.
  if (r.body.empty()) r.body = res->body;
  return r;
}

}  // namespace

HttpResult HttpPost(const ServiceEndpoint& to, const std::string& body, const std::string& contentType, HttpCall call) {
  return Call(to, call, [&](httplib::Client& c, const std::string& target, const httplib::Headers& h, std::string& out, bool& tooLarge) {
    auto res = c.Post(target, h, body, contentType);
    if (res && res->body.size() > call.maxBody) tooLarge = true;
    (void)out;
    return res;
  });
}

HttpResult HttpGet(const ServiceEndpoint& from, HttpCall call) {
  return Call(from, call, [&](httplib::Client& c, const std::string& target, const httplib::Headers& h, std::string& out, bool& tooLarge) {
    return c.Get(target, h, [&](const char* data, size_t len) {
      // Tested before appending, so out never passes the limit: with a limit of 10 and 8 bytes
      // held, a chunk of 3 is refused and one of 2 fits. Returning false ends the transfer.
      if (out.size() + len > call.maxBody) {
        tooLarge = true;
        return false;
      }
      out.append(data, len);
      return true;
    });
  });
}

#endif

}  // namespace tt
