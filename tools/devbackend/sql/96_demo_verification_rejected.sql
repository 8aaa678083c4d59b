-- Demo data: David's application for the badge was refused, so his verification page shows the
-- note above the form and he can apply again. Inserted as decided: no notification is made.

set client_min_messages = warning;

insert into public.verification_requests (user_id, legal_name, business_name, note, documents, status,
                                          admin_note, reviewed_by, reviewed_at, created_at)
values
  ('00000000-0000-4000-8000-000000000005', 'David Kato', null, null,
   jsonb_build_array('00000000-0000-4000-8000-000000000005/1764000000000-student_card.jpg'), 'rejected',
   'A student card is not a legal document; please attach a national ID or passport.',
   '00000000-0000-4000-8000-000000000001', now() - interval '1 day', now() - interval '2 days');
