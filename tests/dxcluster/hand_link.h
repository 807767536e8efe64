// A cluster link whose node side the test or benchmark plays by hand: it keeps the handlers the connection
// gives it, and the caller answers through them, chunk by chunk.
#pragma once

#include "dxcluster/dx_cluster_link.h"

namespace velmo::test
{

class HandLink : public DXClusterLink
{
  public:
    void start(StateHandler handler) override { state = std::move(handler); }
    void receive(qsizetype, ReceiveCompletion completion) override { receiver = std::move(completion); }
    void send(const QByteArray&, SendCompletion completion) override { completion(std::nullopt); }
    void cancel() override {}

    StateHandler state;
    ReceiveCompletion receiver;
};

} // namespace velmo::test
