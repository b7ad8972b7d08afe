// PublishTransactionModifications: the transaction managers' events and their publisher.
#include "framework/commands/transaction_publisher.h"

KAM_EventSubscriber_ptr GetTransactionEventPublisher() {
    static KAM_EventSubscriber_ptr publisher = KAM_EventSubscriber_ptr::Adopt(new KAM_EventSubscriber);
    return publisher;
}

void PublishTransactionModifications(KAM_FeatureModifyEvent& event) { GetTransactionEventPublisher()->Publish(event); }
