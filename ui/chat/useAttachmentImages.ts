// Fetches the conversation's images and keeps their object URLs.
import { useEffect, useRef, useState } from "react";

import { attachmentId, fetchAttachmentUrl, isImageAttachment } from "./attachments";
import type { ChatMessage } from "./messages";
import { revokeObjectUrl } from "../foundation";

// Object URLs of the conversation's images by attachment id. After every change of the list the
// images not fetched yet are fetched one after the other; a failed one is tried at the next change.
export function useAttachmentImages(lines: readonly ChatMessage[]): ReadonlyMap<string, string> {
  const [urls, setUrls] = useState<ReadonlyMap<string, string>>(() => new Map());
  const urlsRef = useRef<Map<string, string>>(new Map());
  const walkRef = useRef(0);
  const goneRef = useRef(false);

  useEffect(() => {
    walkRef.current += 1;
    const walk = walkRef.current;
    void (async () => {
      for (const line of lines) {
        for (const attachment of line.attachments ?? []) {
          const id = attachmentId(attachment);
          if (id === "" || !isImageAttachment(attachment) || urlsRef.current.has(id)) continue;
          try {
            const url = await fetchAttachmentUrl(attachment, urlsRef.current);
            if (url !== undefined && goneRef.current) revokeObjectUrl(url);
            else if (url !== undefined && urlsRef.current.get(id) !== url) {
              const replaced = urlsRef.current.get(id);
              if (replaced !== undefined) revokeObjectUrl(replaced);
              urlsRef.current = new Map(urlsRef.current).set(id, url);
              setUrls(urlsRef.current);
            }
          } catch {
            // no picture this time
          }
          if (walk !== walkRef.current || goneRef.current) return;
        }
      }
    })();
  }, [lines]);

  useEffect(() => {
    goneRef.current = false;
    return () => {
      goneRef.current = true;
      urlsRef.current.forEach(revokeObjectUrl);
      urlsRef.current = new Map();
    };
  }, []);

  return urls;
}
