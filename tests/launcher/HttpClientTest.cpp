// HttpClient against the loopback test server.
#include "HttpClient.h"

#include "support/LocalHttpServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each byte becomes one wide character with no decoding, so this is meant for ASCII text such as
// the server's addresses and the letter bodies these tests send.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Each test gets its own LocalHttpServer. SetUp stops the test at once if the server did not
// start, so later failures cannot be mere connection errors.
class HttpClientTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.IsRunning()); }
  // The wide address of a path on the loopback server, "/page" when no path is given.
  std::wstring Url(const std::string& path = "/page") const { return Wide(server.Url(path)); }
  LocalHttpServer server;
};

// The caller's header block is merged with what the client sets itself. The Content-Length of 999
// is replaced by the body's 7 bytes. The two X-One lines, which differ only in case, both arrive
// and the server reports them as "a; b". The cookie string becomes the Cookie header, and the
// User-Agent is the client's own.
TEST_F(HttpClientTest, PostSendsBodyAndHeaders) {
  server.SetResponse(LocalHttpServer::Text("done"));
  HttpClient client(Url("/form.php"));
  const std::string body = "a=1&b=2";
  client.SetAdditionalDataToSend(body.data(), body.size());
  client.SetAdditionalRequestHeaders(
      L"Content-Length: 999\r\nX-One: a\r\nContent-Type: application/x-www-form-urlencoded\r\nx-one: b\r\n");
  client.SetAdditionalRequestCookies(L"session=42");
  ASSERT_TRUE(client.SendRequest(L"post"));
  EXPECT_EQ(0u, client.GetLastError());
  EXPECT_EQ(L"done", client.GetResponseText());
  EXPECT_EQ(L"200", client.GetResponseStatusCode());
  EXPECT_EQ(L"127.0.0.1", client.GetRequestHost());

  std::vector<LocalHttpServer::Request> requests = server.Requests();
  ASSERT_EQ(1u, requests.size());
  const LocalHttpServer::Request& r = requests[0];
  EXPECT_EQ("POST", r.method);
  EXPECT_EQ("/form.php", r.path);
  EXPECT_EQ(body, r.body);
  EXPECT_EQ("7", r.Header("Content-Length"));  // the real length, whatever the caller wrote
  EXPECT_EQ("application/x-www-form-urlencoded", r.Header("Content-Type"));
  EXPECT_EQ("a; b", r.Header("X-One"));
  EXPECT_EQ("session=42", r.Header("Cookie"));
  EXPECT_EQ("WinHttpClient", r.Header("User-Agent"));
}

// Every case is refused before a connection is made. The client's own codes cover a missing
// address and a verb it does not take: PUT and the empty verb are refused, while GET and POST are
// not. curl codes cover the scheme, the malformed address and the ".invalid" hosts.
TEST_F(HttpClientTest, RefusedRequestsReachNoServer) {
  struct Case {
    std::wstring url, verb;
    unsigned long error;
  };
  const Case cases[] = {
      {L"", L"GET", HttpClient::ErrorNoUrl},
      {Url(), L"PUT", HttpClient::ErrorInvalidVerb},
      {Url(), L"", HttpClient::ErrorInvalidVerb},
      {L"ftp://127.0.0.1/x", L"GET", CURLE_UNSUPPORTED_PROTOCOL},
      {L"not a url", L"GET", CURLE_URL_MALFORMAT},
      // The reserved top-level domain fails at once, without a name look-up.
      {L"http://update.brinemark.invalid/server_access.php", L"POST", CURLE_COULDNT_RESOLVE_HOST},
      {L"https://UPDATE.example.INVALID./x", L"GET", CURLE_COULDNT_RESOLVE_HOST},
  };
  for (const Case& c : cases) {
    // A fresh client for each case, so no error or session carries over from the case before.
    HttpClient client(c.url);
    // Whatever went out would reach the test server through this proxy.
    client.SetProxy(Wide(server.Url("")));
    EXPECT_FALSE(client.SendRequest(c.verb));
    EXPECT_EQ(c.error, client.GetLastError()) << std::string(c.url.begin(), c.url.end());
  }
  // Any request that got out would have come here through the proxy, so a count of zero proves all
  // seven were stopped locally.
  EXPECT_EQ(0u, server.RequestCount());
}

// A text/html body cut off as this one is counts as unfinished. For GET it is retried and ends in
// ErrorUnfinishedPage; for POST it is returned once as a success with the partial text. A page
// that closes properly is not retried.
TEST_F(HttpClientTest, UnfinishedHtmlPageIsRetriedOnlyForGet) {
  server.SetResponse(LocalHttpServer::Text("<html><body>cut off", "text/html"));
  HttpClient get(Url());
  EXPECT_FALSE(get.SendRequest(L"GET"));
  EXPECT_EQ((unsigned long)HttpClient::ErrorUnfinishedPage, get.GetLastError());
  // Three requests: the first attempt and two more.
  EXPECT_EQ(3u, server.RequestCount());

  server.ClearRequests();
  HttpClient post(Url());
  EXPECT_TRUE(post.SendRequest(L"POST"));
  EXPECT_EQ(L"<html><body>cut off", post.GetResponseText());
  EXPECT_EQ(1u, server.RequestCount());

  server.ClearRequests();
  server.SetResponse(LocalHttpServer::Text("<html></html>", "text/html"));
  HttpClient whole(Url());
  EXPECT_TRUE(whole.SendRequest());
  EXPECT_EQ(1u, server.RequestCount());
}

// A connection closed without an answer is tried three times in all before the client gives up
// with CURLE_GOT_NOTHING.
TEST_F(HttpClientTest, DroppedConnectionIsRetriedThreeTimes) {
  LocalHttpServer::Response drop;
  drop.action = LocalHttpServer::Response::CloseWithoutAnswer;
  server.SetResponse(drop);
  HttpClient client(Url());
  EXPECT_FALSE(client.SendRequest());
  EXPECT_EQ((unsigned long)CURLE_GOT_NOTHING, client.GetLastError());
  EXPECT_EQ(3u, server.RequestCount());

  // A second attempt that succeeds ends the retries.
  server.ClearRequests();
  // The handler counts its calls by reference and drops only the first connection.
  int calls = 0;
  server.SetHandler([&calls](const LocalHttpServer::Request&) {
    LocalHttpServer::Response r = LocalHttpServer::Text("second");
    if (++calls == 1) r.action = LocalHttpServer::Response::CloseWithoutAnswer;
    return r;
  });
  // The same client is used again after its failure. Its second attempt succeeds, so only two
  // requests reach the server.
  EXPECT_TRUE(client.SendRequest());
  EXPECT_EQ(L"second", client.GetResponseText());
  EXPECT_EQ(2u, server.RequestCount());
}

// The total timeout of 200 covers all attempts together, not each attempt. A server that never
// answers uses the whole budget on the first attempt.
TEST_F(HttpClientTest, TotalTimeBoundsAllAttempts) {
  LocalHttpServer::Response silent;
  silent.action = LocalHttpServer::Response::NeverAnswer;
  server.SetResponse(silent);
  HttpClient client(Url());
  client.SetTotalTimeout(200);
  EXPECT_FALSE(client.SendRequest(L"POST"));
  EXPECT_EQ((unsigned long)CURLE_OPERATION_TIMEDOUT, client.GetLastError());
  // The first attempt used the whole budget: no second one was started.
  EXPECT_EQ(1u, server.RequestCount());
}

// The body is 50000 bytes of a repeating a–z pattern. The progress callback gets percentages that
// start at 0, end at 100 and never go down.
TEST_F(HttpClientTest, LargeBodyIsKeptWholeWithProgress) {
  std::string body;
  for (int i = 0; i < 50000; ++i) body += (char)('a' + i % 26);
  server.SetResponse(LocalHttpServer::Text(body));
  std::vector<double> progress;
  HttpClient client(Url(), [&progress](double percent) { progress.push_back(percent); });
  ASSERT_TRUE(client.SendRequest());
  // The length from the header and the count of bytes actually received must both be 50000.
  EXPECT_EQ(50000u, client.GetResponseContentLength());
  ASSERT_EQ(body.size(), client.GetRawResponseReceivedContentLength());
  EXPECT_EQ(body, std::string(reinterpret_cast<const char*>(client.GetRawResponseContent()), body.size()));
  EXPECT_EQ(Wide(body), client.GetResponseText());
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(0.0, progress.front());
  EXPECT_EQ(100.0, progress.back());
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_LE(progress[i - 1], progress[i]);
}

// Each case sets only a Content-Type (or none) and a body. The charset is reported as written,
// with its case kept and anything after the next ";" cut off. With no header the charset is empty
// and each byte maps to one character. An embedded NUL is kept, so the text has length 3.
TEST_F(HttpClientTest, CharsetDecidesTheDecoding) {
  struct Case {
    const char* contentType;  // null: no Content-Type header
    std::string body;
    std::wstring charset, text;
  };
  const Case cases[] = {
      {"text/plain; charset=utf-8", "caf\xc3\xa9 \xe2\x82\xac", L"utf-8", L"caf\u00e9 \u20ac"},
      {"text/plain; charset=UTF-8", "caf\xc3\xa9", L"UTF-8", L"caf\u00e9"},
      // Not UTF-8 after all: the ANSI decoding keeps every byte.
      {"text/plain; charset=utf-8", "caf\xe9", L"utf-8", L"caf\u00e9"},
      {nullptr, "caf\xe9", L"", L"caf\u00e9"},
      {"text/html; charset=iso-8859-1;x", "\xe0 la", L"iso-8859-1", L"\u00e0 la"},
      {"text/plain; charset=utf-8", std::string("a\0b", 3), L"utf-8", std::wstring(L"a\0b", 3)},
  };
  for (const Case& c : cases) {
    LocalHttpServer::Response r;
    if (c.contentType) r.headers.emplace_back("Content-Type", c.contentType);
    r.body = c.body;
    server.SetResponse(r);
    HttpClient client(Url());
    ASSERT_TRUE(client.SendRequest());
    EXPECT_EQ(c.charset, client.GetResponseCharset());
    EXPECT_EQ(c.text, client.GetResponseText());
  }

  // A forced charset wins over the header's.
  LocalHttpServer::Response r = LocalHttpServer::Text("x", "text/plain; charset=utf-8");
  server.SetResponse(r);
  HttpClient forced(Url());
  // The forced charset replaces the one from the Content-Type header.
  forced.SetForceCharset(true, L"windows-1252");
  ASSERT_TRUE(forced.SendRequest());
  EXPECT_EQ(L"windows-1252", forced.GetResponseCharset());
}

// The three Set-Cookie lines are joined as "name=value...;" pieces separated by a space. Leading
// spaces are trimmed, and "ID=7", which differs from "id=7" only in case, is dropped. The raw
// header keeps the status line and the original spacing.
TEST_F(HttpClientTest, HeaderFieldsAndCookies) {
  LocalHttpServer::Response r = LocalHttpServer::Text("missing", "text/plain");
  r.status = 404;
  r.reason = "Not Found";
  r.headers.emplace_back("Set-Cookie", "id=7; Path=/");
  r.headers.emplace_back("Set-Cookie", "  theme=dark");
  r.headers.emplace_back("Set-Cookie", "ID=7; path=/");  // the same cookie in other case
  server.SetResponse(r);
  HttpClient client(Url());
  // A 404 is still an answer.
  ASSERT_TRUE(client.SendRequest());
  EXPECT_EQ(L"404", client.GetResponseStatusCode());
  EXPECT_EQ(L"id=7; Path=/; theme=dark;", client.GetResponseCookies());
  // Seven is the length of the "missing" body.
  EXPECT_EQ(7u, client.GetResponseContentLength());
  EXPECT_EQ(0u, client.GetResponseHeader().find(L"HTTP/1.1 404 Not Found\r\n"));
  EXPECT_NE(std::wstring::npos, client.GetResponseHeader().find(L"\r\nSet-Cookie:   theme=dark\r\n"));
}

// A length beyond what 32 bits hold (the answer then ends early) is held at the
// largest value, not wrapped round to a smaller one.
TEST_F(HttpClientTest, AContentLengthBeyond32BitsIsHeldAtTheLargestValue) {
  // The header claims far more than the one byte sent, and closeAfter makes the server close after
  // that byte. The request therefore ends in failure at once instead of waiting for the rest.
  LocalHttpServer::Response r = LocalHttpServer::Text("x");
  r.headers.emplace_back("Content-Length", "99999999999");
  r.closeAfter = true;
  server.SetResponse(r);
  HttpClient client(Url());
  EXPECT_FALSE(client.SendRequest());
  EXPECT_EQ(4294967295u, client.GetResponseContentLength());
}

// Two requests on one client use the same connection. The POST without a body still carries
// Content-Length 0.
TEST_F(HttpClientTest, SecondRequestReusesTheSession) {
  server.SetResponse(LocalHttpServer::Text("ok"));
  HttpClient client(Url());
  ASSERT_TRUE(client.SendRequest());
  ASSERT_TRUE(client.SendRequest(L"POST"));
  std::vector<LocalHttpServer::Request> requests = server.Requests();
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ(requests[0].connection, requests[1].connection);
  EXPECT_EQ("GET", requests[0].method);
  EXPECT_EQ("POST", requests[1].method);
  EXPECT_EQ("0", requests[1].Header("Content-Length"));
}

}  // namespace
