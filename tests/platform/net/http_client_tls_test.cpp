// Certificate checks of the HTTP client against a loopback TLS server whose
// self-signed certificate the test makes.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/net/http_client.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Platform::HttpClient;
using Platform::HttpRequest;
using Platform::HttpResponse;

// Writes a self-signed certificate for the IP address 127.0.0.1 and its key as PEM files.
bool WriteSelfSignedCertificate(const std::string& certPath, const std::string& keyPath) {
    // Both owners carry their OpenSSL free function, so each early return below releases the key
    // and the certificate.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
    if (!key || !cert) return false;
    // The version field counts from zero: 2 means X.509 version 3, the version that may carry the
    // extensions added below.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Offsets are seconds from now: valid from one hour ago (-3600) until one day ahead (86400),
    // so a certificate made this instant is already inside its period.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("heist test"),
                               -1, -1, 0);
    // Issuer and subject are the same name, which with the signature by its own key makes the
    // certificate self-signed. The one PEM file can therefore serve as the server's certificate
    // and as the client's CA bundle.
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
    // The alternative name is of type IP because clients compare an address in the URL with IP
    // entries, not with the CN. CA:TRUE lets the certificate act as its own trust anchor.
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        if (!extension) return false;
        // X509_add_ext stores a copy (-1 appends it), so the extension made here still has to be
        // freed.
        X509_add_ext(cert.get(), extension, -1);
        X509_EXTENSION_free(extension);
    }
    // Signing comes last because the signature covers the fields and extensions set above; a
    // change after it would make the certificate invalid. The call returns the signature's size,
    // or 0 on failure.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) return false;
    std::unique_ptr<BIO, decltype(&BIO_free)> certFile(BIO_new_file(certPath.c_str(), "w"), &BIO_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> keyFile(BIO_new_file(keyPath.c_str(), "w"), &BIO_free);
    return certFile && keyFile && PEM_write_bio_X509(certFile.get(), cert.get()) == 1 &&
           PEM_write_bio_PrivateKey(keyFile.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
}

class HttpClientTlsTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
        // The skip returns from SetUp and the test body does not run, but gtest still calls
        // TearDown, which then finds no server and no thread.
        GTEST_SKIP() << "test server built without TLS";
#else
        ASSERT_TRUE(WriteSelfSignedCertificate(m_certPath, m_dir.File("key.pem")));
        m_server = std::make_unique<httplib::SSLServer>(m_certPath.c_str(), m_dir.File("key.pem").c_str());
        ASSERT_TRUE(m_server->is_valid());
        m_server->Get("/secure", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secret page", "text/plain");
        });
        // Down to plain http on the same host and port, or up to https again.
        m_server->Get("/down", [this](const httplib::Request&, httplib::Response& res) {
            // The port is read when a request arrives, not when the handler is registered: m_port
            // is still 0 here and gets its value from the bind below.
            res.set_redirect("http://127.0.0.1:" + std::to_string(m_port) + "/secure", 307);
        });
        m_server->Get("/again", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/secure", 302);
        });
        m_port = m_server->bind_to_any_port("127.0.0.1");
        ASSERT_GT(m_port, 0);
        // Binding first makes the port known before any request, while listening blocks and so
        // needs its own thread. The loop below holds the test back until the server is running.
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        while (!m_server->is_running()) std::this_thread::sleep_for(1ms);
#endif
    }
    void TearDown() override {
        // Stopping makes the listen call return; joining first would wait forever. Both guards
        // matter when SetUp was skipped or left early by a failed assertion.
        if (m_server) m_server->stop();
        if (m_thread.joinable()) m_thread.join();
    }

    // Runs one request from start to end: sends it, waits up to 10 seconds for the client to
    // become idle, then dispatches completions, by which time the callback must have filled the
    // result. A missing answer fails the test and returns a default response instead of reading an
    // empty optional.
    HttpResponse Fetch(const std::string& host, const std::string& caBundle, const std::string& path = "/secure") {
        HttpClient client;
        HttpRequest request;
        request.url = "https://" + host + ":" + std::to_string(m_port) + path;
        request.connectTimeoutSeconds = 5;
        request.stallSeconds = 5;
        request.caBundlePath = caBundle;
        std::optional<HttpResponse> result;
        client.Send(request, [&](const HttpResponse& response) { result = response; });
        EXPECT_TRUE(client.WaitUntilIdle(10s));
        client.DispatchCompletions();
        EXPECT_TRUE(result.has_value());
        return result.value_or(HttpResponse{});
    }

    TestSupport::TempDir m_dir;
    // The initialiser calls m_dir, so this member must stay declared after it.
    std::string m_certPath = m_dir.File("cert.pem");
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
};

TEST_F(HttpClientTlsTest, UntrustedCertificateIsRefused) {
    HttpResponse response = Fetch("127.0.0.1", "");
    // Status 0 means that no HTTP answer was received; the reason is then in the error text.
    EXPECT_EQ(response.status, 0);
    EXPECT_NE(response.error.find("certificate"), std::string::npos) << response.error;
    EXPECT_EQ(response.body, "");
}

TEST_F(HttpClientTlsTest, TrustedCertificateIsAccepted) {
    HttpResponse response = Fetch("127.0.0.1", m_certPath);
    EXPECT_EQ(response.status, 200) << response.error;
    EXPECT_EQ(response.body, "secret page");
}

TEST_F(HttpClientTlsTest, RedirectsStayOnHttps) {
    // The 302 names only a path, which is resolved against the https address just requested, so
    // the final answer is the page with status 200.
    HttpResponse followed = Fetch("127.0.0.1", m_certPath, "/again");
    EXPECT_EQ(followed.status, 200) << followed.error;
    EXPECT_EQ(followed.body, "secret page");
    // From https down to http is never followed: the redirect is the answer.
    HttpResponse refused = Fetch("127.0.0.1", m_certPath, "/down");
    // Seeing 307 itself shows that the client stopped there: a followed redirect would have
    // replaced it with the outcome of the second request.
    EXPECT_EQ(refused.status, 307) << refused.error;
}

// The bundle is the one that TrustedCertificateIsAccepted uses with success, so the host name is
// the only difference between the two requests.
TEST_F(HttpClientTlsTest, CertificateForAnotherHostIsRefused) {
    // Trusted, but issued for 127.0.0.1, not for "localhost".
    HttpResponse response = Fetch("localhost", m_certPath);
    EXPECT_EQ(response.status, 0);
    EXPECT_NE(response.error.find("certificate"), std::string::npos) << response.error;
}

}  // namespace
