/*
 * Makes a P-256 key and a certificate signed with it when the object is built, for tests that need
 * TLS on the local machine. Callers check Ok() before using the paths, since KeyFile and CertFile
 * return text whether or not the files exist. The files last only as long as the object, so it
 * must outlive whatever reads them.
 */
#pragma once
// A throwaway self-signed certificate for 127.0.0.1 (IP SAN) and localhost,
// written with its key into a fresh temporary folder and removed afterwards.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace nettest {

class TestCert {
public:
    TestCert() {
        std::string pattern = (std::filesystem::temp_directory_path() / "skylance-cert-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place, so the string must be writable.
        if (!::mkdtemp(pattern.data())) return;
        dir_ = pattern;
        ok_ = Make();
    }
    ~TestCert() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    bool Ok() const { return ok_; }
    std::string KeyFile() const { return dir_ + "/key.pem"; }
    std::string CertFile() const { return dir_ + "/cert.pem"; }

private:
    static bool AddExt(X509* cert, int nid, const char* value) {
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        if (!ext) return false;
        // X509_add_ext stores a copy, so ext still has to be freed here.
        const bool ok = X509_add_ext(cert, ext, -1) == 1;
        X509_EXTENSION_free(ext);
        return ok;
    }

    bool Make() {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        bool ok = key && cert;
        if (ok) {
            // Versions count from zero: 2 means X.509 v3, which extensions require.
            X509_set_version(cert, 2);
            ASN1_INTEGER_set(X509_get_serialNumber(cert), 4711);
            // A start one hour back tolerates a slightly slow clock.
            X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
            X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
            X509_set_pubkey(cert, key);
            X509_NAME* name = X509_get_subject_name(cert);
            X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
            X509_set_issuer_name(cert, name);
            // Signing comes last because the signature covers the names, dates and extensions set
            // before it.
            ok = AddExt(cert, NID_basic_constraints, "critical,CA:TRUE") &&
                 AddExt(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") &&
                 X509_sign(cert, key, EVP_sha256()) > 0;
        }
        if (ok) {
            FILE* k = std::fopen(KeyFile().c_str(), "w");
            FILE* c = std::fopen(CertFile().c_str(), "w");
            ok = k && c && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr) == 1 &&
                 PEM_write_X509(c, cert) == 1;
            if (k) std::fclose(k);
            if (c) std::fclose(c);
        }
        // Both free functions accept null, so this also serves a failed allocation.
        X509_free(cert);
        EVP_PKEY_free(key);
        return ok;
    }

    std::string dir_;
    bool ok_ = false;
};

}  // namespace nettest
