// A refusal with the HTTP status and the short text that the reply body carries.
export class ServiceError extends Error {
  constructor(
    readonly status: number,
    message: string,
  ) {
    super(message);
  }
}
