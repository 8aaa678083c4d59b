-- Demo data: a specification without a value (the seller left it blank), on the laptop a3.

set client_min_messages = warning;

insert into public.product_specs (product_id, name, value, sort_order) values
  ('a0000000-0000-4000-8000-000000000003', 'Warranty', null, 25);
