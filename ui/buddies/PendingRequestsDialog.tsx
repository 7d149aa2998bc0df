// The buddy requests that wait for the user's answer.
import type { CSSProperties } from "react";

import { DialogFrame, palette, useTranslator } from "../foundation";
import type { PendingRequest } from "../service";
import { asRecord, rowKeys } from "./buddyListModel";
import { button, panel, primaryButton } from "./dialogStyles";
import { asText } from "./text";

export interface PendingRequestsDialogProps {
  open: boolean;
  pending: readonly PendingRequest[];
  onClose(): void;
  onAccept(userId: number): void;
  onDecline(userId: number): void;
}

const head: CSSProperties = {
  display: "flex",
  alignItems: "center",
  justifyContent: "space-between",
  marginBottom: 8,
};
const list: CSSProperties = { maxHeight: 320, overflowY: "auto" };
const row: CSSProperties = {
  display: "flex",
  alignItems: "center",
  gap: 8,
  padding: "6px 0",
  borderBottom: `1px solid ${palette.rowLine}`,
};
const who: CSSProperties = { flex: 1, minWidth: 0 };
const name: CSSProperties = {
  fontWeight: 700,
  whiteSpace: "nowrap",
  overflow: "hidden",
  textOverflow: "ellipsis",
};
const imId: CSSProperties = { fontSize: 12, color: palette.mutedText };

export function PendingRequestsDialog({
  open,
  pending,
  onClose,
  onAccept,
  onDecline,
}: PendingRequestsDialogProps) {
  const t = useTranslator();
  if (!open) return null;
  const requests = Array.isArray(pending) ? pending : [];
  const keys = rowKeys(requests);
  return (
    <DialogFrame
      layer="buddies"
      label={t("pending.title")}
      panelStyle={panel}
      backdropData={{ "data-backdrop": "pending" }}
      onClose={onClose}
    >
      <div style={head}>
        <strong>{t("pending.title")}</strong>
        <button type="button" style={button} onClick={onClose}>
          {t("common.close")}
        </button>
      </div>
      {requests.length === 0 ? (
        <div>{t("pending.none")}</div>
      ) : (
        <div style={list}>
          {requests.map((request, index) => {
            const record = asRecord(request);
            const userId = Number(record.userId);
            return (
              <div key={keys[index]} style={row} data-user-id={userId}>
                <div style={who}>
                  <div style={name}>
                    <bdi>{asText(record.displayName)}</bdi>
                  </div>
                  <div style={imId}>{asText(record.imId)}</div>
                </div>
                <button type="button" style={primaryButton} onClick={() => onAccept(userId)}>
                  {t("common.accept")}
                </button>
                <button type="button" style={button} onClick={() => onDecline(userId)}>
                  {t("common.decline")}
                </button>
              </div>
            );
          })}
        </div>
      )}
    </DialogFrame>
  );
}
