#pragma once
// Shared by HttpClient and FtpClient: runs one easy handle so that an abort request takes effect
// within a fraction of a second even while the transfer waits on a silent peer.
#include <curl/curl.h>

#include <atomic>

// Like curl_easy_perform; returns CURLE_ABORTED_BY_CALLBACK once `abort` is set.
CURLcode curlPerform(CURL *easy, const std::atomic_bool &abort);
