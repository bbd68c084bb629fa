// An initialised packet-API instance over the fake transport; torn down
// (forced) after each test unless the test terminated it itself.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "testsupport/fake_transport.h"
#include "octvc1/octvc1_pkt_api.h"
#include "pkt_api_records.h"

// Tests adjust parms_ first and then call Init, which sizes the block from those values; the open
// helpers need the inst_ that it sets. The wire is declared before the block, so it is destroyed
// after it.
class PktApiTest : public ::testing::Test {
 protected:
  void SetUp() override { parms_ = fake::LibraryParms(&wire_); }

  void TearDown() override {
    // Termination clears the magic, so an instance the test already ended is not terminated twice.
    if (inst_ != nullptr && inst_->ulMagic == octvc1::kInstMagic) {
      tOCTVC1_PKT_API_INST_TERM_PARMS term{1};
      EXPECT_EQ(OctVc1PktApiInstTerm(inst_, &term), 0u);
    }
    // Nothing may stay open behind the instance.
    if (inst_ != nullptr) {
      EXPECT_EQ(wire_.opens.load(), CountClosed());
    }
  }

  tOCT_UINT32 Size() {
    tOCTVC1_PKT_API_INST_GET_SIZE_PARMS size{&parms_, 0};
    EXPECT_EQ(OctVc1PktApiInstGetSize(&size), 0u);
    return size.ulRequiredSize;
  }

  void Init() {
    tOCT_UINT32 size = Size();
    // A repeated Init frees the previous block, so the earlier instance must be terminated by
    // then.
    block_ = std::make_unique<fake::Block>(size);
    ASSERT_EQ(OctVc1PktApiInstInit(block_->inst(), &parms_), 0u);
    // Set only after success; a failed initialisation leaves TearDown nothing new to terminate.
    inst_ = block_->inst();
  }

  // The last byte alone tells the remote MACs apart. Pass the expected code to test a refusal.
  tPOCTVC1_PKT_API_CNCT OpenCnct(uint8_t last_byte, tOCT_UINT32 expect = 0) {
    tOCTVC1_PKT_API_CNCT_OPEN_PARMS p{};
    const uint8_t mac[6] = {0x00, 0x20, 0x30, 0x40, 0x50, last_byte};
    std::copy(mac, mac + 6, p.abyRemoteMac);
    EXPECT_EQ(OctVc1PktApiCnctOpen(inst_, &p), expect);
    return p.pConnection;
  }

  tPOCTVC1_PKT_API_SESS OpenSess(tPOCTVC1_PKT_API_CNCT cnct, tOCT_UINT32 expect = 0) {
    tOCTVC1_PKT_API_SESS_OPEN_PARMS p{};
    EXPECT_EQ(OctVc1PktApiSessOpen(cnct, &p), expect);
    return p.pSession;
  }

  int CountClosed() {
    int closed = 0;
    // A negative read_fd marks a handle as closed.
    for (auto& h : wire_.handles) closed += h->read_fd < 0 ? 1 : 0;
    return closed;
  }

  fake::Wire wire_;
  tOCTVC1_PKT_API_INST_INIT_PARMS parms_{};
  std::unique_ptr<fake::Block> block_;
  tPOCTVC1_PKT_API_INST inst_ = nullptr;
};
