import { loginStyles } from "./loginStyles";

// The sign-in card's avatar tile: the cached picture, or the "NU" placeholder.
export function LoginAvatar({ src }: { src: string }) {
  return (
    <div style={loginStyles.avatarTile}>
      {src ? (
        <img src={src} alt="Avatar" style={loginStyles.avatarImage} />
      ) : (
        <div aria-hidden="true" style={loginStyles.avatarPlaceholder}>
          NU
        </div>
      )}
    </div>
  );
}
