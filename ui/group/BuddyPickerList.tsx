// The picker's buddy rows, each a label with a checkbox.
import type { Buddy } from "../service";
import {
  buddyImIdStyle,
  buddyNameStyle,
  checkboxStyle,
  listBoxStyle,
  rowStyle,
} from "./pickerStyles";

interface BuddyPickerListProps {
  buddies: readonly Buddy[];
  selectedUserIds: readonly number[];
  onToggle(userId: number): void;
}

export function BuddyPickerList({ buddies, selectedUserIds, onToggle }: BuddyPickerListProps) {
  return (
    <div style={listBoxStyle} role="group">
      {buddies.map((buddy) => {
        const selected = selectedUserIds.includes(buddy.userId);
        return (
          <label key={buddy.userId} style={rowStyle(selected)} data-user-id={buddy.userId}>
            <input
              type="checkbox"
              style={checkboxStyle}
              checked={selected}
              onChange={() => onToggle(buddy.userId)}
            />
            <span>
              <span style={buddyNameStyle}>
                <bdi>{buddy.displayName}</bdi>
              </span>
              <span style={buddyImIdStyle}>{buddy.imId}</span>
            </span>
          </label>
        );
      })}
    </div>
  );
}
